// The capture view inside the window: where Open Log, a resize and a return to the Input page
// leave it, and the scroll bars of the no-data report.
#include "WindowHarness.h"

#include "CaptureView.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTabWidget>

using namespace corvane::ui;

class CaptureScrollTest : public QObject
{
    Q_OBJECT

private slots:
    void mappingHeaderIsSecondLine_data();
    void mappingHeaderIsSecondLine();
    void noDataReportRefitsScrollBars();
    void cursorStartsAtTheHeader_data();
    void cursorStartsAtTheHeader();
};

namespace {

void resizeAndSettle(TfrmCorvaneMain& w, int width, int height)
{
    w.resize(width, height);
    QCoreApplication::processEvents();
}

void showPage(TfrmCorvaneMain& w, QWidget* page)
{
    pgeMain(w)->setCurrentWidget(page);
    QCoreApplication::processEvents();
}

} // namespace

void CaptureScrollTest::mappingHeaderIsSecondLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("top");

    // A header at index 1 gives a scroll count of -1: the view stays at its first line.
    QTest::newRow("header at index 1") << "header_second_line.log" << qint64(0);
    QTest::newRow("header at index 40") << "header_at_index_40.log" << qint64(39);
}

// The line above the header on top and the header second, after Open Log and still after each
// resize and each return to the Input page (not scrolled further each time).
void CaptureScrollTest::mappingHeaderIsSecondLine()
{
    QFETCH(QString, file);
    QFETCH(qint64, top);

    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // The scroll bars depend on a real layout: a window the platform does not show fails the
    // test rather than passing it unchecked.
    QVERIFY2(h.show(), "the window was not shown");
    h.openLog(WindowHarness::fixture(file));
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    CaptureView* view = mmoOrig(w);
    QCOMPARE(view->topLine(), top);
    if (top > 0)
        QVERIFY(view->verticalScrollBar()->isVisibleTo(view));

    resizeAndSettle(w, w.width() + 150, w.height() + 120);
    QCOMPARE(view->topLine(), top);
    resizeAndSettle(w, w.width() - 100, w.height() - 80);
    QCOMPARE(view->topLine(), top);

    showPage(w, tabOutput(w));
    showPage(w, tabInput(w));
    QCOMPARE(view->topLine(), top);
    showPage(w, tabOutput(w));
    showPage(w, tabInput(w));
    QCOMPARE(view->topLine(), top);

    // The user may scroll away; the next return to the page brings the table back.
    view->setTopLine(0);
    showPage(w, tabOutput(w));
    showPage(w, tabInput(w));
    QCOMPARE(view->topLine(), top);
}

void CaptureScrollTest::noDataReportRefitsScrollBars()
{
    if (QFontDatabase::families().isEmpty())
        QSKIP("this platform lists no fonts (offscreen under Wine): text widths mean nothing");
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // The scroll bars depend on a real layout: a window the platform does not show fails the
    // test rather than passing it unchecked.
    QVERIFY2(h.show(), "the window was not shown");
    CaptureView* view = mmoOrig(w);
    h.openLog(WindowHarness::fixture("header_at_index_40.log"));
    QVERIFY(view->verticalScrollBar()->isVisibleTo(view));
    QCOMPARE(view->topLine(), qint64(39));

    h.openLog(WindowHarness::fixture("no_data.log"));
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    QCOMPARE(view->lineCount(), qint64(4));
    QCOMPARE(view->topLine(), qint64(0));
    QVERIFY(!view->verticalScrollBar()->isVisibleTo(view));
    // The path line decides the horizontal bar, nothing of the capture before.
    const qreal widest = static_cast<qreal>(std::max<qsizetype>(
                             38, QDir::toNativeSeparators(w.captureFile()).size())) *
                         view->columnWidth();
    QCOMPARE(view->horizontalScrollBar()->isVisibleTo(view), widest > view->viewport()->width());

    // ... and keeps its bars through a resize and a return to the Input page.
    resizeAndSettle(w, w.width() + 50, w.height() + 50);
    showPage(w, tabOutput(w));
    showPage(w, tabInput(w));
    QVERIFY(!view->verticalScrollBar()->isVisibleTo(view));
    QCOMPARE(view->topLine(), qint64(0));
}

void CaptureScrollTest::cursorStartsAtTheHeader_data()
{
    // A key pressed in the view right after Open Log, and the cursor's line after it: the keys
    // go on from the mapping header (line 40), never from the top of the capture.
    QTest::addColumn<int>("key");
    QTest::addColumn<qint64>("line");
    QTest::newRow("Down") << int(Qt::Key_Down) << qint64(41);
    QTest::newRow("Up") << int(Qt::Key_Up) << qint64(39);
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << qint64(-1); // a page below
}

void CaptureScrollTest::cursorStartsAtTheHeader()
{
    QFETCH(int, key);
    QFETCH(qint64, line);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // The scroll bars depend on a real layout: a window the platform does not show fails the
    // test rather than passing it unchecked.
    QVERIFY2(h.show(), "the window was not shown");
    CaptureView* view = mmoOrig(w);
    h.openLog(WindowHarness::fixture("header_at_index_40.log"));
    QCOMPARE(view->cursorPosition(), (CapturePos{40, 0}));
    QVERIFY(!view->hasSelection());
    QCOMPARE(view->topLine(), qint64(39));

    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key(key));
    if (line >= 0) {
        QCOMPARE(view->cursorPosition().line, line);
        QCOMPARE(view->topLine(), qint64(39)); // still in sight: nothing scrolls
    } else {
        QVERIFY(view->cursorPosition().line > 41);
        QVERIFY(view->topLine() > 39);
    }
    QVERIFY(!view->hasSelection());
}

QTEST_MAIN(CaptureScrollTest)
#include "CaptureScrollTest.moc"
