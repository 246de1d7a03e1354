// The help page and the About box as the main window uses them: the help file written at the
// first start and kept afterwards, a folder that takes no file, the Help command, the About
// command, the window's pictures.
#include "NotAFile.h"
#include "ReadOnlyFolder.h"
#include "WindowHarness.h"

#include "About.h"
#include "CaptureView.h"
#include "HelpFile.h"
#include "RegularFile.h"
#include "Resources.h"
#include "SlotTableModel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

using namespace corvane::ui;

namespace {

// A file that is missing or cannot be opened gives an empty array, just as an empty file does, so
// comparing it with the expected text fails the test instead of stopping it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Expected as decoded characters: the document stores these quotes as the single bytes 0x93 and
// 0x94, so finding this text in the view shows both that the help document is loaded and that it
// was decoded.
const QString kHeadingLine = QStringLiteral(
    "Use this utility to calculate the value of the \u201cThruBeamSensorOffset\u201d");

} // namespace

// Qt Test runs the private slots one by one and repeats a slot for each row of its _data partner.
// Apart from folderThatTakesNoFile(), which builds its window by hand, the tests each have their
// own WindowHarness, so no folder or settings carry over between them.
class HelpAboutWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void firstStartWritesHelpFileAndShowsIt();
    void editedHelpFileIsKeptAndShown();
    void helpPageThatIsNoFile_data();
    void helpPageThatIsNoFile();
    void folderThatTakesNoFile();
    void helpCommandShowsHelpOverCapture_data();
    void helpCommandShowsHelpOverCapture();
    void backToTheCaptureAsItWas_data();
    void backToTheCaptureAsItWas();
    void aboutBoxCentredOnWindow_data();
    void aboutBoxCentredOnWindow();
    void windowPictures();
};

void HelpAboutWindowTest::firstStartWritesHelpFileAndShowsIt()
{
    WindowHarness h;
    const QString path = h.folder.filePath(QStringLiteral("Corvane.htm"));
    // Without this check a file already lying in the folder could pass for one written by the
    // start below.
    QVERIFY(!QFile::exists(path));
    TfrmCorvaneMain& w = h.start();
    QCOMPARE(w.helpPath(), path);
    // The embedded bytes end without a line break; the two bytes added on writing have to be part
    // of the expected text.
    QCOMPARE(readAll(path), embeddedHelpResource().bytes + "\r\n");
    QVERIFY(webHelp(w)->toPlainText().contains(kHeadingLine));
    QCOMPARE(stkInput(w)->currentWidget(), webHelp(w));
    QVERIFY(h.errors.isEmpty());

    // Deleted, it is written again at the next start.
    h.exit();
    // The result is checked because a file left over from the first start would make the last
    // comparison pass without a second write.
    QVERIFY(QFile::remove(path));
    h.start();
    QCOMPARE(readAll(path), embeddedHelpResource().bytes + "\r\n");
}

void HelpAboutWindowTest::editedHelpFileIsKeptAndShown()
{
    WindowHarness h;
    h.start();
    h.exit();
    const QString path = h.folder.filePath(QStringLiteral("Corvane.htm"));
    // The quotes are raw Windows-1252 bytes, matching the declared charset. The text has no final
    // line break, so a program that added one to a file it did not write would be noticed.
    const QByteArray edited =
        "<html><head><meta charset=\"windows-1252\"></head><body><p>Our own \x93notes\x94</p>"
        "</body></html>";
    {
        // The inner block closes the file, and so flushes it, before the next start reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(edited);
    }
    // The first round shows that the edit survives a start, the second that it also survives the
    // exit before it.
    for (int start = 0; start < 2; ++start) {
        TfrmCorvaneMain& w = h.start();
        QCOMPARE(webHelp(w)->toPlainText(), QStringLiteral("Our own \u201cnotes\u201d"));
        h.exit();
        // Compared after exit(), so that writing on the way out would be caught as well as writing
        // at the start.
        QCOMPARE(readAll(path), edited);
    }
}

void HelpAboutWindowTest::helpPageThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    // One string serves three purposes: row name, instruction to makeNotAFile(), and the noun
    // expected in the message the view shows.
    for (const QString& kind : notAFileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// Something else under the help page's name is neither written over nor waited for: the help
// view says why it shows no page, and the window opens as ever.
void HelpAboutWindowTest::helpPageThatIsNoFile()
{
    QFETCH(QString, kind);
    WindowHarness h;
    const QString path = h.folder.filePath(QStringLiteral("Corvane.htm"));
    // Has to happen before start(), because the start is when the help file is looked for and
    // written if absent.
    QVERIFY(makeNotAFile(kind, path));
    TfrmCorvaneMain& w = h.start();
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    QCOMPARE(stkInput(w)->currentWidget(), webHelp(w));
    // The two-argument arg() fills both markers in one pass, so a percent sign in the path cannot
    // be mistaken for the second marker.
    QCOMPARE(webHelp(w)->toPlainText(),
             QStringLiteral("The help page cannot be shown: %1 is not a file to read (it is a %2).")
                 .arg(QDir::toNativeSeparators(path), kind));
    h.exit();
    QVERIFY(h.errors.isEmpty());
    // Asked after the exit: the thing is still there and still of the same kind, so neither start
    // nor exit replaced it.
    QCOMPARE(corvane::notRegularFile(path), QStringLiteral("it is a ") + kind);
}

void HelpAboutWindowTest::folderThatTakesNoFile()
{
    // A program folder that takes no file (a system-wide install).
    ReadOnlyFolder readOnly;
    // A non-empty reason means this machine can offer no such folder; the test is then skipped
    // with that reason instead of failing.
    if (!readOnly.whyNone().isEmpty())
        QSKIP(qPrintable(readOnly.whyNone()));
    QVERIFY(readOnly.madeReadOnly());
    const QString folder = readOnly.path();

    // The settings and the help go to the user's configuration folder instead.
    QStandardPaths::setTestModeEnabled(true);
    // Asked only after test mode is on, so that the path, which is removed below, is Qt's test
    // location and not the user's real configuration.
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Files left by an interrupted run would otherwise satisfy the checks below or be loaded as
    // settings.
    QDir(userFolder).removeRecursively();
    // A failing QVERIFY or QCOMPARE returns from the function at once, so the clean-up hangs on a
    // guard. Declared before the window, it runs after the window is gone, and nothing writes into
    // the folder once it is removed.
    const auto cleanUp = qScopeGuard([&userFolder] {
        QDir(userFolder).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
    });

    QStringList errors;
    corvane::ui::setErrorBoxHandler([&errors](QWidget*, const QString& text) { errors << text; });
    // The handler holds a reference to the local list. Declared after the list, this guard takes
    // the handler out before the list is destroyed.
    const auto resetHandler = qScopeGuard([] { corvane::ui::setErrorBoxHandler({}); });
    corvane::TdtmData data;
    // The data object is declared first and therefore outlives the window that is given it.
    auto w = std::make_unique<TfrmCorvaneMain>(data, folder);

    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QVERIFY(!QFileInfo(QDir(folder).filePath(QStringLiteral("Corvane.htm"))).exists());
    const QString help = QDir(userFolder).filePath(QStringLiteral("Corvane.htm"));
    QVERIFY(QFileInfo(help).isFile());
    QCOMPARE(w->iniPath(), QDir(userFolder).filePath(QStringLiteral("Corvane.ini")));
    QVERIFY(!webHelp(*w)->toPlainText().isEmpty());
    // The chooser answers with a path at once, so the click on Open Log runs through without a
    // dialog waiting for input.
    w->setFileChooser([](QWidget*, const QString&) { return WindowHarness::fixture("basic.log"); });
    QTest::mouseClick(btnOpen(*w), Qt::LeftButton);
    QCOMPARE(dtsData(*w)->rowCount(), 3);
    QCOMPARE(lblThru(*w)->text(), QStringLiteral("123"));
    w->close();
    // The settings file is looked for only after the window has been closed and destroyed, when
    // whatever it saves at the end has been written.
    w.reset();
    QVERIFY(QFileInfo(QDir(userFolder).filePath(QStringLiteral("Corvane.ini"))).isFile());
    QCOMPARE(errors, QStringList());
}

void HelpAboutWindowTest::helpCommandShowsHelpOverCapture_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("helpStays");
    QTest::newRow("Help again from the Output page") << "help from output" << true;
    QTest::newRow("Help again while it shows") << "help" << true;
    QTest::newRow("Open Log again") << "open log" << false;
}

void HelpAboutWindowTest::helpCommandShowsHelpOverCapture()
{
    QFETCH(QString, then);
    QFETCH(bool, helpStays);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // Noted before the capture is opened, so that the comparisons below can tell whether Help
    // switched to another document.
    const QUrl source = webHelp(w)->source();
    h.openLog(WindowHarness::fixture("basic.log"));
    QCOMPARE(stkInput(w)->currentWidget(), mmoOrig(w));
    QVERIFY(!w.helpShown());

    // From the Output page's context menu: back to the Input page, the help over the capture,
    // still the document read at start.
    pgeMain(w)->setCurrentWidget(tabOutput(w));
    // trigger() fires the action directly; no context menu has to be opened.
    mniHelp(w)->trigger();
    QCOMPARE(pgeMain(w)->currentWidget(), tabInput(w));
    QCOMPARE(stkInput(w)->currentWidget(), webHelp(w));
    QVERIFY(w.helpShown());
    QCOMPARE(webHelp(w)->source(), source);
    QVERIFY(webHelp(w)->toPlainText().contains(kHeadingLine));
    // The capture and its results stay behind it.
    QCOMPARE(dtsData(w)->rowCount(), 3);
    QVERIFY(mmoOrig(w)->lineCount() > 0);
    // Compared again after the second Help, which must not move the reader.
    const int scrolled = webHelp(w)->verticalScrollBar()->value();

    // The first case leaves the Input page before asking for help, the second asks while the help
    // is already in front, and the last replaces the capture.
    if (then == u"help from output") {
        pgeMain(w)->setCurrentWidget(tabOutput(w));
        mniHelp(w)->trigger();
    } else if (then == u"help") {
        mniHelp(w)->trigger();
    } else {
        h.openLog(WindowHarness::fixture("two_tables.log"));
    }
    if (helpStays) {
        // Help again changes nothing: same page, same document, same place.
        QCOMPARE(pgeMain(w)->currentWidget(), tabInput(w));
        QCOMPARE(stkInput(w)->currentWidget(), webHelp(w));
        QVERIFY(w.helpShown());
        QCOMPARE(webHelp(w)->source(), source);
        QCOMPARE(webHelp(w)->verticalScrollBar()->value(), scrolled);
    } else {
        // The next Open Log hides it again.
        QCOMPARE(stkInput(w)->currentWidget(), mmoOrig(w));
        QVERIFY(!w.helpShown());
    }
    QVERIFY(h.errors.isEmpty());
}

void HelpAboutWindowTest::backToTheCaptureAsItWas_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("the button") << false;
    QTest::newRow("Esc") << true;
}

// From the help view back to the capture under it: the same text (not read again, though the
// file changed meanwhile), the same place in it, the same ticks; the help document untouched.
void HelpAboutWindowTest::backToTheCaptureAsItWas()
{
    QFETCH(bool, byEsc);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(QSize(700, 500)));
    w.activateWindow();
    // Key presses, focusWidget() and the hasFocus() check at the end depend on this window being
    // the active one.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* back = part<QPushButton>(w, "btnBackToCapture");
    const QByteArray helpFile = readAll(w.helpPath());
    mniHelp(w)->trigger();
    QVERIFY(!back->isVisible()); // no capture yet to go back to

    // Filler on both sides of the cassette leaves room to scroll away from the table in either
    // direction.
    const QString path = h.openCapture(WindowHarness::chatter(300) +
                                       WindowHarness::fixtureBytes("full_cassette.log") +
                                       WindowHarness::chatter(300));
    QVERIFY(!path.isEmpty());
    QCOMPARE(dtsData(w)->rowCount(), 25);
    for (int page = 0; page < 4; ++page)
        QTest::keyClick(mmoOrig(w), Qt::Key_PageDown);
    const qint64 top = mmoOrig(w)->topLine();
    // Makes sure the paging really moved the view on; otherwise finding the same top line at the
    // end could be chance.
    QVERIFY(top > w.scrollLines() + 1);
    QVERIFY(setTicked(w, 12));
    // Read after the tick, so it belongs to rows 0 and 12 together, the two the loop at the end
    // expects.
    const QString newValue = lblThru(w)->text();
    // A copy, not a reference, so a later change in the window's own lines would show in the
    // comparison.
    const auto lines = w.captureLines();
    const qint64 lineCount = mmoOrig(w)->lineCount();
    {
        QFile file(path);
        // The file grows behind the program's back; a capture read again on return would no longer
        // match the lines and count noted above.
        QVERIFY(file.open(QIODevice::Append));
        file.write(WindowHarness::chatter(50));
    }

    pgeMain(w)->setCurrentWidget(tabOutput(w));
    mniHelp(w)->trigger();
    QCOMPARE(stkInput(w)->currentWidget(), webHelp(w));
    QVERIFY(back->isVisible());
    QVERIFY(back->geometry().bottom() < webHelp(w)->geometry().top());
    w.resize(QSize(760, 540)); // a resize scrolls the hidden capture to the table again
    // Resizing may take effect late, so the test waits for the new size before it goes back.
    QTRY_COMPARE(w.size(), QSize(760, 540));
    // Esc goes to whichever widget has the focus, as a real key press would, not to one picked by
    // the test.
    if (byEsc)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(back, Qt::LeftButton);

    QCOMPARE(pgeMain(w)->currentWidget(), tabInput(w));
    QCOMPARE(stkInput(w)->currentWidget(), mmoOrig(w));
    QVERIFY(!back->isVisible());
    QVERIFY(!w.helpShown());
    QVERIFY(mmoOrig(w)->hasFocus());
    QCOMPARE(mmoOrig(w)->topLine(), top);
    QCOMPARE(w.captureLines(), lines);
    QCOMPARE(mmoOrig(w)->lineCount(), lineCount);
    QCOMPARE(dtsData(w)->rowCount(), 25);
    for (int row = 0; row < 25; ++row)
        QCOMPARE(dtsData(w)->record(row).select, row == 0 || row == 12);
    QCOMPARE(lblThru(w)->text(), newValue);
    QCOMPARE(readAll(w.helpPath()), helpFile);
    QVERIFY(h.errors.isEmpty());
}

void HelpAboutWindowTest::aboutBoxCentredOnWindow_data()
{
    QTest::addColumn<QRect>("window"); // outer rect
    QTest::newRow("default size") << QRect(40, 30, 600, 424);
    QTest::newRow("larger") << QRect(10, 20, 760, 560);
    QTest::newRow("odd sizes") << QRect(33, 17, 641, 433);
}

void HelpAboutWindowTest::aboutBoxCentredOnWindow()
{
    QFETCH(QRect, window);
    WindowHarness h;
    // The place is passed through the settings file, which must exist before start(). The first
    // row writes Left=40, Top=30, Width=600 and Height=424.
    h.writeIni(QStringLiteral("[Main]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
                   .arg(window.left())
                   .arg(window.top())
                   .arg(window.width())
                   .arg(window.height())
                   .toLatin1());
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    QTRY_COMPARE(w.frameGeometry(), window);

    QRect box;
    // Queued before the action is triggered, because the modal box keeps control until it closes.
    // The timer fires inside the box's event loop, measures the box while it is on screen and then
    // closes it.
    QTimer::singleShot(0, this, [&] {
        auto* about = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        box = about->frameGeometry();
        about->close();
    });
    w.findChild<QAction*>(QStringLiteral("mniAbout"))->trigger();
    // Centred to the pixel, but for a half pixel of an odd difference in size.
    const QPoint offset = box.center() - window.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("box %1,%2 %3x%4")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())));
}

void HelpAboutWindowTest::windowPictures()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // QIcon has no equality operator, so both sides are rendered at the same size and compared as
    // images.
    const QImage openLog = resources::openLogIcon().pixmap(QSize(16, 16)).toImage();
    QCOMPARE(btnOpen(w)->icon().pixmap(QSize(16, 16)).toImage(), openLog);
    const QImage icon = resources::applicationIcon().pixmap(QSize(32, 32)).toImage();
    QCOMPARE(w.windowIcon().pixmap(QSize(32, 32)).toImage(), icon);
}

QTEST_MAIN(HelpAboutWindowTest)
#include "HelpAboutWindowTest.moc"
