// The window without a mouse: the page keys from wherever the focus is, Tab through the
// controls, and a whole adjustment (open, read, tick, chart, save the record, close) done with
// key events alone.
#include "WindowHarness.h"

#include "RecordChooser.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTabBar>

#include <algorithm>

using namespace corvane::ui;

namespace {

// Keys go where a user's keys go: to the focused control, or to the window when none has it.
void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &window, key, modifiers);
}

} // namespace

class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void pageKeysWorkFromAnywhere_data();
    void pageKeysWorkFromAnywhere();
    void wholeJobByKeyboard();
    void bottomButtonsTabLeftToRight_data();
    void bottomButtonsTabLeftToRight();
};

void KeyboardTest::pageKeysWorkFromAnywhere_data()
{
    // The page shown and where the focus is, the key, and the page it leads to (0 Input,
    // 1 Output, 2 Chart; round the end).
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+Tab in the grid's open box")
        << 1 << "grid" << int(Qt::Key_Tab) << ctrl << 2;
    QTest::newRow("Ctrl+Shift+Tab in the grid's open box")
        << 1 << "grid" << int(Qt::Key_Backtab) << ctrlShift << 0;
    QTest::newRow("Ctrl+Shift+Tab as Tab with Shift")
        << 1 << "grid" << int(Qt::Key_Tab) << ctrlShift << 0;
    QTest::newRow("Ctrl+Page Down in the grid")
        << 1 << "grid" << int(Qt::Key_PageDown) << ctrl << 2;
    QTest::newRow("Ctrl+Page Up in the grid") << 1 << "grid" << int(Qt::Key_PageUp) << ctrl << 0;
    QTest::newRow("Ctrl+Tab on Open Log") << 1 << "open" << int(Qt::Key_Tab) << ctrl << 2;
    QTest::newRow("Ctrl+Page Up on Close") << 1 << "close" << int(Qt::Key_PageUp) << ctrl << 0;
    QTest::newRow("Ctrl+Tab on the last page") << 2 << "open" << int(Qt::Key_Tab) << ctrl << 0;
    QTest::newRow("Ctrl+Page Up in the capture view")
        << 0 << "capture" << int(Qt::Key_PageUp) << ctrl << 2;
    QTest::newRow("Ctrl+Tab in the capture view")
        << 0 << "capture" << int(Qt::Key_Tab) << ctrl << 1;
}

void KeyboardTest::pageKeysWorkFromAnywhere()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    WindowHarness h;
    startWithFullCassette(h);
    TfrmCorvaneMain& w = *h.window;
    pgeMain(w)->setCurrentIndex(page);
    QWidget* focusTarget = mmoOrig(w);
    if (focus == QLatin1String("grid"))
        focusTarget = grdResults(w);
    else if (focus == QLatin1String("open"))
        focusTarget = btnOpen(w);
    else if (focus == QLatin1String("close"))
        focusTarget = btnClose(w);
    focusTarget->setFocus();
    QTRY_VERIFY(focusTarget->hasFocus());
    if (focus == QLatin1String("grid")) {
        // Down opens slot 2's box, which holds the focus.
        press(w, Qt::Key_Down);
        QVERIFY(grdResults(w)->isAncestorOf(QApplication::focusWidget()));
    }
    const QModelIndex before = grdResults(w)->currentIndex();

    press(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(pgeMain(w)->currentIndex(), expected);
    // The grid neither moved nor ticked.
    QCOMPARE(grdResults(w)->currentIndex(), before);
    QVERIFY(isSelected(w, 0));
    QVERIFY(!isSelected(w, 1));
}

void KeyboardTest::wholeJobByKeyboard()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(QSize(700, 500)));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString recordPath = h.folder.filePath(QStringLiteral("record.txt"));
    w.setRecordChooser([&](QWidget*, const QString&) {
        return RecordTarget{recordPath, RecordFormat::Text};
    });

    // Open: Ctrl+O, the dialog answered with the capture.
    h.choice = WindowHarness::fixture("full_cassette.log");
    press(w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.captureFile(), QDir::toNativeSeparators(h.choice));
    QCOMPARE(dtsData(w)->rowCount(), 25);

    // Read: round to the Input page, the focus in the capture, the cursor at the header.
    press(w, Qt::Key_PageUp, Qt::ControlModifier); // the Chart page, round the start
    press(w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(pgeMain(w)->currentWidget(), tabInput(w));
    QVERIFY(mmoOrig(w)->hasFocus());
    press(w, Qt::Key_Down);
    QCOMPARE(mmoOrig(w)->cursorPosition().line, w.scrollLines() + 3); // the first slot's row

    // Tick slot 3 as well: the results follow at once.
    press(w, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pgeMain(w)->currentWidget(), tabOutput(w));
    QVERIFY(grdResults(w)->hasFocus() || grdResults(w)->isAncestorOf(QApplication::focusWidget()));
    press(w, Qt::Key_Down);
    press(w, Qt::Key_Down);
    press(w, Qt::Key_Space);
    QVERIFY(isSelected(w, 2));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("3")); // (2 + 5) / 2
    QCOMPARE(lblThru(w)->text(), QStringLiteral("253"));

    // Chart, then the record.
    press(w, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pgeMain(w)->currentWidget(), part<QWidget>(w, "tabChart"));
    press(w, Qt::Key_S, Qt::ControlModifier);
    QFile record(recordPath);
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(record.readAll());
    QVERIFY2(text.contains(QStringLiteral("253")), qPrintable(text));

    // Back to the grid; Tab walks the window's controls from there: Open Log, Close, round to
    // the page tabs.
    press(w, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pgeMain(w)->currentWidget(), tabOutput(w));
    QSet<QWidget*> visited;
    const auto tabTo = [&](QWidget* control) {
        for (int step = 0; step < 40 && !control->hasFocus(); ++step) {
            press(w, Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        return control->hasFocus();
    };
    QVERIFY(tabTo(pgeMain(w)->tabBar()));
    QVERIFY(visited.contains(btnOpen(w)));
    QVERIFY(visited.contains(btnClose(w)));
    QVERIFY(tabTo(btnClose(w)));
    press(w, Qt::Key_Space);
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(h.errors.isEmpty());
}

void KeyboardTest::bottomButtonsTabLeftToRight_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(TfrmCorvaneMain::minimumOuterSize);
    QTest::newRow("wide") << QSize(1000, 500);
}

// Tab from Open Log walks the bottom buttons in the order they stand, Shift+Tab back.
void KeyboardTest::bottomButtonsTabLeftToRight()
{
    QFETCH(QSize, size);
    WindowHarness h;
    startWithFullCassette(h);
    TfrmCorvaneMain& w = *h.window;
    w.resize(size);
    QTRY_COMPARE(btnClose(w)->x(), pnlBottom(w)->width() - 90);
    QList<QWidget*> buttons;
    for (QPushButton* button : pnlBottom(w)->findChildren<QPushButton*>()) {
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        buttons << button;
    }
    std::sort(buttons.begin(), buttons.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    QCOMPARE(buttons.size(), 4);
    QCOMPARE(buttons.front(), static_cast<QWidget*>(btnOpen(w)));
    buttons.front()->setFocus();
    QTRY_VERIFY(buttons.front()->hasFocus());
    QList<QWidget*> walked{QApplication::focusWidget()};
    for (int step = 1; step < buttons.size(); ++step) {
        press(w, Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    QCOMPARE(walked, buttons);
    QList<QWidget*> back{QApplication::focusWidget()};
    for (int step = 1; step < buttons.size(); ++step) {
        press(w, Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(QApplication::focusWidget());
    }
    QCOMPARE(back, buttons);
    QVERIFY(h.errors.isEmpty());
}

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
