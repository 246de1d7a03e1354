// The window's own dialogs as a user meets them: when Open Log or Save Record returns, the
// keyboard is the window's again, in the control it was in; the Save Record dialog keeps a name
// typed when the file type changes, and an ending typed chooses the type; while one of the
// window's dialogs is open, the window starts no other and no second one of it.
#include "RecordKeys.h"
#include "WindowHarness.h"

#include "ConnectDialog.h"
#include "RecordChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

using namespace corvane::ui;

namespace {

// The window shown and active, the full cassette loaded, the Output page shown with the
// keyboard in the grid.
void startOnTheGrid(WindowHarness& h)
{
    startWithFullCassette(h);
    TfrmCorvaneMain& w = *h.window;
    pgeMain(w)->setCurrentWidget(tabOutput(w));
    grdResults(w)->setFocus();
    QTRY_VERIFY(grdResults(w)->isAncestorOf(QApplication::focusWidget()) ||
                grdResults(w)->hasFocus());
}

// Stands in for the system's file dialog under Wine: it takes the activation and the keyboard,
// and once it is gone no window of the program is active and no key reaches one.
void standInForTheSystemDialog()
{
    QWidget dialog;
    auto* name = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    name->setFocus();
    dialog.hide();
    QApplication::setActiveWindow(nullptr);
    QTRY_VERIFY(!QApplication::activeWindow());
}

// Calls `act` with the modal dialog once one is open (a command's dialog runs its own loop).
void whenDialogOpens(std::function<void(QWidget* dialog)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

template <typename T> T* dialogPart(QWidget* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("The dialog has no part named %s of that kind", name);
    return found;
}

// Qt's own file dialog: a file type chosen as the user does, by the keyboard in its list.
void chooseType(QWidget* dialog, const QString& filter)
{
    auto* types = dialogPart<QComboBox>(dialog, "fileTypeCombo");
    types->setFocus();
    while (types->currentText() != filter && types->currentIndex() + 1 < types->count())
        QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(types->currentText(), filter);
}

void typeName(QWidget* dialog, const QString& name)
{
    auto* edit = dialogPart<QLineEdit>(dialog, "fileNameEdit");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, name);
}

} // namespace

class DialogTest : public QObject
{
    Q_OBJECT

private slots:
    void keyboardBackAfterTheDialog_data();
    void keyboardBackAfterTheDialog();
    void saveDialogKeepsWhatIsTyped_data();
    void saveDialogKeepsWhatIsTyped();
    void oneDialogAtATime_data();
    void oneDialogAtATime();
};

void DialogTest::keyboardBackAfterTheDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Open Log") << int(Qt::Key_O);
    QTest::newRow("Save Record") << int(Qt::Key_S);
}

void DialogTest::keyboardBackAfterTheDialog()
{
    QFETCH(int, key);
    WindowHarness h;
    startOnTheGrid(h);
    TfrmCorvaneMain& w = *h.window;
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused == grdResults(w) || grdResults(w)->isAncestorOf(focused));
    int asked = 0;
    w.setFileChooser([&](QWidget*, const QString&) {
        ++asked;
        standInForTheSystemDialog();
        return WindowHarness::fixture("full_cassette.log");
    });
    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    w.setRecordChooser([&](QWidget*, const QString&) {
        ++asked;
        standInForTheSystemDialog();
        return RecordTarget{record, RecordFormat::Text};
    });

    QTest::keyClick(w.windowHandle(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(asked, 1);
    QTRY_VERIFY(w.isActiveWindow());
    // In the grid (a load opens the first row's tick box there, which takes the focus).
    QTRY_VERIFY(QApplication::focusWidget() == focused ||
                grdResults(w)->isAncestorOf(QApplication::focusWidget()));
    // Keys reach the window again: the page key, then Down in the grid.
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pgeMain(w)->currentWidget(), part<QWidget>(w, "tabChart"));
    QVERIFY(h.errors.isEmpty());
}

void DialogTest::saveDialogKeepsWhatIsTyped_data()
{
    // What the user does in Qt's own dialog: a name typed (none: the suggestion kept), the text
    // type chosen before or after typing; the file saved and whether it is a PDF.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("textBefore");
    QTest::addColumn<bool>("textAfter");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("pdf");
    const QString suggested =
        QStringLiteral("capture-record-%1.pdf").arg(QDate::currentDate().toString(Qt::ISODate));
    QTest::newRow("the suggestion, Enter") << QString() << false << false << suggested << true;
    QTest::newRow("a name typed, then the text type")
        << "W-kept" << false << true << "W-kept.txt" << false;
    QTest::newRow("a name typed with its ending, then the text type")
        << "W-kept.pdf" << false << true << "W-kept.txt" << false;
    QTest::newRow(".txt typed under the PDF type")
        << "W-manual.txt" << false << false << "W-manual.txt" << false;
    QTest::newRow(".pdf typed under the text type")
        << "W-manual.pdf" << true << false << "W-manual.pdf" << true;
}

void DialogTest::saveDialogKeepsWhatIsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, textBefore);
    QFETCH(bool, textAfter);
    QFETCH(QString, saved);
    QFETCH(bool, pdf);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(QSize(700, 500)));
    QVERIFY(!h.openCapture(WindowHarness::fixtureBytes("full_cassette.log")).isEmpty());
    w.setRecordChooser(&chooseRecordFile); // the dialog a user gets
    QString shownName;
    whenDialogOpens([&](QWidget* dialog) {
        if (textBefore)
            chooseType(dialog, textRecordFilter());
        if (!typed.isEmpty())
            typeName(dialog, typed);
        if (textAfter)
            chooseType(dialog, textRecordFilter());
        auto* edit = dialogPart<QLineEdit>(dialog, "fileNameEdit");
        shownName = edit->text();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);

    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
    QCOMPARE(shownName, saved);
    const QByteArray bytes = fileBytes(h.folder.filePath(saved));
    QCOMPARE(bytes.startsWith("%PDF-"), pdf);
    if (!pdf)
        QVERIFY(bytes.startsWith("Service record"));
    // No other record beside it (no "W-manual.txt.pdf").
    QCOMPARE(QDir(h.folder.path())
                 .entryList({QStringLiteral("*.pdf"), QStringLiteral("*.txt")}, QDir::Files),
             QStringList({saved}));
}

void DialogTest::oneDialogAtATime_data()
{
    QTest::addColumn<int>("command"); // the key with Ctrl of the command whose dialog is open
    QTest::newRow("Open Log open") << int(Qt::Key_O);
    QTest::newRow("Save Record open") << int(Qt::Key_S);
    QTest::newRow("Connect open") << int(Qt::Key_K);
}

void DialogTest::oneDialogAtATime()
{
    QFETCH(int, command);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(QSize(700, 500)));
    QVERIFY(!h.openCapture(WindowHarness::fixtureBytes("full_cassette.log")).isEmpty());
    // The open command has the dialog a user gets; the others count what reaches them.
    int otherAsked = 0;
    if (command == Qt::Key_O) {
        w.setFileChooser(&chooseCaptureFile);
    } else {
        w.setFileChooser([&](QWidget*, const QString&) {
            ++otherAsked;
            return QString();
        });
    }
    if (command == Qt::Key_S) {
        w.setRecordChooser(&chooseRecordFile);
    } else {
        w.setRecordChooser([&](QWidget*, const QString&) {
            ++otherAsked;
            return RecordTarget{};
        });
    }
    if (command == Qt::Key_K) {
        w.setConnectChooser(&askConnectSettings);
    } else {
        w.setConnectChooser([&](QWidget*, const ConnectSettings&) {
            ++otherAsked;
            return std::optional<ConnectSettings>();
        });
    }

    QStringList opened;
    whenDialogOpens([&](QWidget* dialog) {
        opened << dialog->windowTitle();
        // A second dialog would run its own loop inside the key that opened it: it is noted and
        // closed.
        QPointer<QTimer> watch = new QTimer;
        QObject::connect(watch, &QTimer::timeout, [&, dialog] {
            QWidget* other = QApplication::activeModalWidget();
            if (other && other != dialog) {
                opened << other->windowTitle();
                qobject_cast<QDialog*>(other)->reject();
            }
        });
        watch->start(20);
        // The commands' keys and buttons, in the dialog and on the window behind it.
        for (const Qt::Key key : {Qt::Key_O, Qt::Key_S, Qt::Key_K}) {
            QTest::keyClick(dialog, key, Qt::ControlModifier);
            QTest::keyClick(w.windowHandle(), key, Qt::ControlModifier);
        }
        for (const char* name : {"btnOpen", "btnSaveRecord", "btnConnect"}) {
            QWidget* button = part<QWidget>(w, name);
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                              button->mapTo(&w, button->rect().center()));
        }
        QTest::qWait(100);
        delete watch;
        qobject_cast<QDialog*>(dialog)->reject();
    });
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.windowHandle(), Qt::Key(command), Qt::ControlModifier);

    QCOMPARE(opened.size(), 1);
    QCOMPARE(otherAsked, 0);
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
    // Once it is closed, the window's commands work again.
    if (command != Qt::Key_S) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(otherAsked, 1);
    }
}

QTEST_MAIN(DialogTest)
#include "DialogTest.moc"
