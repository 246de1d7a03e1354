/*
 * Checks a capture view's font, scroll bars, scrolling, selection, copying, searching and painting
 * by driving a real widget with simulated keys, mouse and wheel. The tests build their text in
 * memory, hand it to a fresh view, act on the view and then read back its positions, its selected
 * text or the clipboard. Where geometry matters, the view is first sized in whole lines and in
 * pixels relative to a reference text, so expected values can be worked out from the font in use.
 * Positions are zero-based line and column pairs, and columns count characters of the shown text.
 * The clipboard and the error box handler are shared by the whole process, so tests that rely on
 * an earlier state set it themselves.
 */
#include "CaptureView.h"
#include "CaptureText.h"
#include "ErrorBox.h"
#include "GrowingCaptureText.h"
#include "MemoryLimit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>

using namespace corvane::ui;

using corvane::CaptureText;

// Qt Test stores table cells as QVariant, so addColumn and QFETCH can carry a position only once
// its type is registered. The macro has to stand at global scope and before the first table that
// uses the type.
Q_DECLARE_METATYPE(CapturePos)

namespace {

// The yardstick for view widths: tests ask for this text's width plus or minus some pixels. The
// view is expected to keep room for about this much text even when its lines are shorter, as the
// "narrower than the reference" row shows.
const char* const referenceHeader =
    "waf#  slot#     min     mid    max    low    mid    high    thickness   status";

// The string's own length is what counts here, so embedded NUL bytes reach the capture. Bytes from
// 0x80 up are meant as Windows-1252, not UTF-8.
std::shared_ptr<const CaptureText> captureOf(const std::string& bytes)
{
    return std::make_shared<const CaptureText>(CaptureText::fromBytes(bytes));
}

// `count` numbered lines of `width` characters ("line 0007 xxxx...").
std::string numberedLines(int count, int width = 20)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        std::string line = QStringLiteral("line %1 ").arg(i, 4, 10, QChar(u'0')).toStdString();
        line.resize(static_cast<std::size_t>(std::max(width, 10)), 'x');
        bytes += line + "\r\n";
    }
    return bytes;
}

// A view whose client area, without a horizontal bar, holds exactly `lines` lines and is
// `width` pixels wide.
void sizeForLines(CaptureView& view, int lines, int width)
{
    // resize() sets the outer size, so the frame on both sides is added to what the client area
    // should have. A scroll bar that appears later takes its room out of these lines and pixels.
    const int frame = 2 * view.frameWidth();
    view.resize(width + frame, lines * view.lineHeight() + frame);
}

int referenceWidth(const CaptureView& view)
{
    // Measured in the view's own font, so the result holds only as long as that font stays the
    // same.
    return QFontMetrics(view.font()).horizontalAdvance(QString::fromLatin1(referenceHeader));
}

// Turns a text position into viewport pixels for mouse events, using the scroll position at the
// time of the call. The x lies on the left edge of the column, the boundary where a cursor at that
// column stands, and is rounded because a column may be a fraction of a pixel wide. The y lies in
// the middle of the row, clear of its neighbours. A column past the line's end is allowed.
QPoint pointOf(const CaptureView& view, CapturePos pos)
{
    const qint64 row = pos.line - view.topLine();
    const qint64 column = pos.column - view.leftColumn();
    return QPoint(qRound(static_cast<qreal>(column) * view.columnWidth()),
                  static_cast<int>(row * view.lineHeight() + view.lineHeight() / 2));
}

} // namespace

// Qt Test runs the private slots in order of declaration and pairs a slot with the one of the same
// name plus "_data", once for each row. A renamed test must therefore have its table renamed too.
class CaptureViewTest : public QObject
{
    Q_OBJECT

private slots:
    void fontIsFixedPitch();

    void scrollBars_data();
    void scrollBars();
    void enlargingRemovesBothBars();
    void newTextRefitsBars();
    void wideLineCanBeScrolledToItsEnd();

    void setTopLineClamps_data();
    void setTopLineClamps();
    void navigationKeysScroll_data();
    void navigationKeysScroll();
    void wheelScrolls();

    void copiesAsWindows1252_data();
    void copiesAsWindows1252();
    void mouseDragSelects();
    void keyboardSelects();
    void copyKeyBeatsWindowShortcut();
    void selectAllCopiesEverything();
    void copyBeyondTheMemoryLeftIsSaid();
    void doubleClickSelectsWord();

    void findInCapture_data();
    void findInCapture();
    void findBarNextPreviousAndNotFound();
    void findScrollsMatchIntoSight();
    void findInNoDataReport();
    void findInMessageOutsideWindows1252_data();
    void findInMessageOutsideWindows1252();
    void growingCaptureIsReadAsItIsNow();

    void paintsInTextColour();
};

void CaptureViewTest::fontIsFixedPitch()
{
    if (QFontDatabase::families().isEmpty())
        QSKIP("this platform lists no fonts (offscreen under Wine); the windows platform test "
              "checks the font there");
    CaptureView view;
    // Fractional metrics are used so that a difference of less than a pixel between narrow and
    // wide letters is not rounded away.
    const QFontMetricsF metrics(view.font());
    QVERIFY2(QFontInfo(view.font()).fixedPitch(),
             qPrintable(QStringLiteral("%1: i %2, W %3")
                            .arg(QFontInfo(view.font()).family())
                            .arg(metrics.horizontalAdvance(u'i'))
                            .arg(metrics.horizontalAdvance(u'W'))));
    QCOMPARE(view.font().pixelSize(), 11);
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
             metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWW")));

    // Kept before the font changes, because the last check compares it with the line height at 15
    // pixels.
    const int elevenPixelLines = view.lineHeight();
    // A proportional face given later gives way to a fixed-pitch one of the same size.
    QFont proportional(QStringLiteral("Liberation Sans"));
    proportional.setPixelSize(15);
    // QFontInfo tells which face was really picked. If the system substitutes a fixed-pitch one
    // for the requested name, giving it to the view would prove nothing about replacing a
    // proportional face.
    if (QFontInfo(proportional).fixedPitch())
        QSKIP("no proportional face installed");
    view.setFont(proportional);
    const QFontMetricsF fixed(view.font());
    QCOMPARE(fixed.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
             fixed.horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
    QCOMPARE(view.font().pixelSize(), 15);
    QVERIFY(view.lineHeight() > elevenPixelLines); // the metrics follow the font
}

void CaptureViewTest::scrollBars_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<int>("extraWidth"); // client width beyond the reference text
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("horizontal");

    QTest::newRow("10 lines, room for 20") << 10 << 20 << 40 << false << false;
    QTest::newRow("20 lines, room for 20") << 20 << 20 << 40 << false << false;
    QTest::newRow("21 lines, room for 20") << 21 << 20 << 60 << true << false;
    QTest::newRow("30 lines, room for 20") << 30 << 20 << 60 << true << false;
    // The lines have only 10 characters, yet a horizontal bar is expected: the client area is 20
    // pixels narrower than the reference text, and that text sets the least width to scroll over.
    QTest::newRow("narrower than the reference, short lines") << 5 << 10 << -20 << false << true;
    QTest::newRow("a line wider than the view") << 5 << 200 << 40 << false << true;
    // The horizontal bar takes room from the 20 lines: now a vertical bar is needed too.
    QTest::newRow("20 lines and a wide line") << 20 << 200 << 40 << true << true;
}

void CaptureViewTest::scrollBars()
{
    QFETCH(int, lines);
    QFETCH(int, lineWidth);
    QFETCH(int, extraWidth);
    QFETCH(bool, vertical);
    QFETCH(bool, horizontal);

    CaptureView view;
    const int verticalBar = view.verticalScrollBar()->sizeHint().width();
    // Where a vertical bar is expected, its width is added to the view. Otherwise the bar would
    // eat into the width, and a horizontal bar could appear for that reason alone in the rows that
    // expect none.
    sizeForLines(view, 20, referenceWidth(view) + extraWidth + (vertical ? verticalBar : 0));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf(numberedLines(lines, lineWidth)));
    view.fitScrollBars();

    QCOMPARE(view.verticalScrollBar()->isVisibleTo(&view), vertical);
    QCOMPARE(view.horizontalScrollBar()->isVisibleTo(&view), horizontal);
    // Lines scroll one at a time until the last one is at the bottom.
    const int shown = view.viewport()->height() / view.lineHeight();
    // The number of whole lines is taken from the viewport after the bars are in place. With room
    // for 20, 21 lines give a maximum of 1 and 30 lines give 10. In the row with 20 wide lines the
    // horizontal bar leaves fewer than 20 visible, so the maximum is above 0 there.
    QCOMPARE(view.verticalScrollBar()->maximum(), std::max(0, lines - shown));
    if (!vertical)
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
}

void CaptureViewTest::enlargingRemovesBothBars()
{
    CaptureView view;
    // Half the reference width and 10 of 30 lines make both bars necessary at the start.
    sizeForLines(view, 10, referenceWidth(view) / 2);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf(numberedLines(30)));
    QVERIFY(view.verticalScrollBar()->isVisibleTo(&view));
    QVERIFY(view.horizontalScrollBar()->isVisibleTo(&view));

    // Both bars have to go in the same step. Each one takes room from the other direction, so
    // judging one while the other is still counted could keep both alive. The final height of
    // exactly 40 lines shows that the room was given back.
    sizeForLines(view, 40, referenceWidth(view) + 20);
    view.fitScrollBars();
    QVERIFY(!view.verticalScrollBar()->isVisibleTo(&view));
    QVERIFY(!view.horizontalScrollBar()->isVisibleTo(&view));
    QCOMPARE(view.viewport()->height(), 40 * view.lineHeight());
}

void CaptureViewTest::newTextRefitsBars()
{
    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf(numberedLines(100, 300)));
    // Scrolls away from the top first; without this, a top line of 0 after the next text would not
    // show that the position was reset.
    view.setTopLine(50);
    QVERIFY(view.verticalScrollBar()->isVisibleTo(&view));
    QVERIFY(view.horizontalScrollBar()->isVisibleTo(&view));

    // The no-data report keeps nothing of the capture before it.
    view.setLines({"a", "b", "c", "d"});
    QVERIFY(!view.verticalScrollBar()->isVisibleTo(&view));
    QVERIFY(!view.horizontalScrollBar()->isVisibleTo(&view));
    QCOMPARE(view.topLine(), 0);
    QCOMPARE(view.lineCount(), 4);

    view.setCapture(captureOf(numberedLines(30)));
    QVERIFY(view.verticalScrollBar()->isVisibleTo(&view));
    QCOMPARE(view.topLine(), 0);
    view.clear();
    QCOMPARE(view.lineCount(), 0);
    QVERIFY(!view.verticalScrollBar()->isVisibleTo(&view));
}

void CaptureViewTest::wideLineCanBeScrolledToItsEnd()
{
    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf(std::string(300, 'a') + "END\r\nshort\r\n"));
    QScrollBar* bar = view.horizontalScrollBar();
    QVERIFY(bar->isVisibleTo(&view));
    bar->setValue(bar->maximum());
    // The right edge of what can be seen, in pixels from the start of the line. The long line has
    // 300 + 3 = 303 characters, so at the bar's maximum this edge must lie at 303 column widths or
    // more, and below 305.
    const qreal visibleRight =
        static_cast<qreal>(view.leftColumn()) * view.columnWidth() + view.viewport()->width();
    QVERIFY(visibleRight >= 303 * view.columnWidth());
    // ...and not much further: one spare column for the cursor.
    QVERIFY(visibleRight < 305 * view.columnWidth());
}

// With 100 lines and 20 visible, the highest possible top line is 100 - 20 = 80, and anything
// above it is pulled back to that. The 2^40 row guards the 64-bit path: its low 32 bits are zero,
// so narrowing to int would give 0 instead of 80. Texts that fit, and the empty one, stay at 0.
void CaptureViewTest::setTopLineClamps_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<qint64>("requested");
    QTest::addColumn<qint64>("top");

    QTest::newRow("inside") << 100 << qint64(39) << qint64(39);
    QTest::newRow("last page") << 100 << qint64(80) << qint64(80);
    QTest::newRow("beyond the last page") << 100 << qint64(95) << qint64(80);
    QTest::newRow("far beyond int") << 100 << (qint64(1) << 40) << qint64(80);
    QTest::newRow("negative") << 100 << qint64(-5) << qint64(0);
    QTest::newRow("fits the view") << 10 << qint64(5) << qint64(0);
    QTest::newRow("empty") << 0 << qint64(3) << qint64(0);
}

void CaptureViewTest::setTopLineClamps()
{
    QFETCH(int, lines);
    QFETCH(qint64, requested);
    QFETCH(qint64, top);

    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 60);
    view.setCapture(captureOf(numberedLines(lines)));
    // This view is not shown, and Qt holds back a hidden widget's resize event until it is. The
    // test therefore asks for the fit itself before it scrolls.
    view.fitScrollBars();
    view.setTopLine(requested);
    QCOMPARE(view.topLine(), top);
}

void CaptureViewTest::navigationKeysScroll_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<CapturePos>("cursor");

    QTest::newRow("Page Down") << QKeySequence(Qt::Key_PageDown) << qint64(20) << CapturePos{20, 0};
    QTest::newRow("Page Down twice")
        << QKeySequence(Qt::Key_PageDown, Qt::Key_PageDown) << qint64(40) << CapturePos{40, 0};
    QTest::newRow("Page Down, Page Up")
        << QKeySequence(Qt::Key_PageDown, Qt::Key_PageUp) << qint64(0) << CapturePos{0, 0};
    QTest::newRow("Ctrl+End") << QKeySequence(Qt::CTRL | Qt::Key_End) << qint64(80)
                              << CapturePos{99, 20};
    QTest::newRow("Ctrl+End, Ctrl+Home")
        << QKeySequence(Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_Home) << qint64(0)
        << CapturePos{0, 0};
    QTest::newRow("End") << QKeySequence(Qt::Key_End) << qint64(0) << CapturePos{0, 20};
    QTest::newRow("End, Home") << QKeySequence(Qt::Key_End, Qt::Key_Home) << qint64(0)
                               << CapturePos{0, 0};
    QTest::newRow("Down past the bottom")
        << QKeySequence(Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Down) << qint64(20)
        << CapturePos{22, 0};
    QTest::newRow("Right at the end of a line")
        << QKeySequence(Qt::Key_End, Qt::Key_Right) << qint64(0) << CapturePos{1, 0};
    QTest::newRow("Left at the start of a line")
        << QKeySequence(Qt::Key_Down, Qt::Key_Left) << qint64(0) << CapturePos{0, 20};
}

void CaptureViewTest::navigationKeysScroll()
{
    QFETCH(QKeySequence, keys);
    QFETCH(qint64, top);
    QFETCH(CapturePos, cursor);

    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf(numberedLines(100)));
    // A key sequence serves here only as a list of strokes for the table; each of its chords is
    // sent as a separate key press.
    for (int i = 0; i < keys.count(); ++i)
        QTest::keyClick(&view, keys[i].key(), keys[i].keyboardModifiers());
    QCOMPARE(view.topLine(), top);
    QCOMPARE(view.cursorPosition(), cursor);
    QVERIFY(!view.hasSelection());
}

void CaptureViewTest::wheelScrolls()
{
    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf(numberedLines(100)));
    const QPoint at = view.viewport()->rect().center();
    // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user. The event
    // goes to the viewport, where a scroll area receives its wheel input, and the expected
    // distance is the application's own setting instead of a fixed number.
    QWheelEvent down(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    QCOMPARE(view.topLine(), qint64(QApplication::wheelScrollLines()));
}

// Each row pairs raw capture bytes with the Unicode text a copy must give. Some literals are split
// in two because a hex escape swallows the hex digits after it: "\x01" followed directly by "c"
// would be read as one escape.
void CaptureViewTest::copiesAsWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("curly quotes") << QByteArray("say \x93hi\x94") << QStringLiteral("say “hi”");
    QTest::newRow("euro, dashes, trade mark")
        << QByteArray("\x80 \x96 \x97 \x99") << QStringLiteral("€ – — ™");
    QTest::newRow("latin-1 range")
        << QByteArray("\xe9t\xe9 \xb5m \xa0x") << QStringLiteral("été µm \u00a0x");
    // Controls are copied as themselves, though the view shows them as squares.
    QTest::newRow("tab and other controls kept")
        << QByteArray("a\tb\x01"
                      "c\x1b"
                      "d\x7f"
                      "e\x0c",
                      10)
        << QStringLiteral("a\tb\u0001c\u001bd\u007fe\u000c");
    // The explicit length of 4 keeps both NUL bytes; without it the array would end at the first
    // one. A space replaces them in the copied text.
    QTest::newRow("nul becomes a space") << QByteArray("a\0b\0", 4) << QStringLiteral("a b ");
    // Windows-1252 assigns no character to these five bytes; they come out as the control
    // characters with the same numbers, so none is lost or replaced.
    QTest::newRow("undefined bytes")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
    // CR LF counts as one break, while a lone CR and a lone LF count as one each, so these bytes
    // make four lines.
    QTest::newRow("every break becomes one newline")
        << QByteArray("a\r\nb\rc\nd") << QStringLiteral("a\nb\nc\nd");
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\nb") << QStringLiteral("a\n\nb");
}

void CaptureViewTest::copiesAsWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    CaptureView view;
    view.setCapture(captureOf(bytes.toStdString()));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view.selectedText(), text);
    // Emptied so that text left by an earlier row cannot pass for this copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

void CaptureViewTest::mouseDragSelects()
{
    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf("first line\r\nsecond \x93line\x94\r\nthird\r\n"));

    QWidget* area = view.viewport();
    // Column 6 is just behind "first ", so the selection starts with "line". The end, column 13,
    // is the length of the second line in characters: 7 for "second " and 6 for the quoted word.
    QTest::mousePress(area, Qt::LeftButton, {}, pointOf(view, {0, 6}));
    QTest::mouseMove(area, pointOf(view, {1, 3}));
    QTest::mouseMove(area, pointOf(view, {1, 13}));
    QTest::mouseRelease(area, Qt::LeftButton, {}, pointOf(view, {1, 13}));
    QCOMPARE(view.selectionStart(), (CapturePos{0, 6}));
    QCOMPARE(view.selectionEnd(), (CapturePos{1, 13}));
    QCOMPARE(view.selectedText(), QStringLiteral("line\nsecond “line”"));

    // Shift+click extends from the same anchor; a click far right ends at the line's end.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, pointOf(view, {2, 40}));
    QCOMPARE(view.selectedText(), QStringLiteral("line\nsecond “line”\nthird"));

    // A plain click drops the selection.
    QTest::mouseClick(area, Qt::LeftButton, {}, pointOf(view, {1, 2}));
    QVERIFY(!view.hasSelection());
    QCOMPARE(view.cursorPosition(), (CapturePos{1, 2}));
    QCOMPARE(view.selectedText(), QString());
}

void CaptureViewTest::keyboardSelects()
{
    CaptureView view;
    view.setCapture(captureOf("abcdef\r\nxy\r\n\x93"
                              "quoted\x94 text\r\n"));
    // This plain Right moves the anchor to column 1, where it stays for the Shift strokes that
    // follow. Two more steps reach column 3 and select "bc". Down lands on "xy", which has only
    // two columns, so the cursor stops at 2, yet the next Down returns to column 3.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(view.selectedText(), QStringLiteral("bc"));
    // Down over a shorter line and on: the column comes back.
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view.cursorPosition(), (CapturePos{1, 2}));
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view.cursorPosition(), (CapturePos{2, 3}));
    QCOMPARE(view.selectedText(), QStringLiteral("bcdef\nxy\n“qu"));
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(view.selectedText(), QStringLiteral("bcdef\nxy\n“quoted” text"));
    // The cursor jumps to the start of the text, in front of the anchor at column 1. The selection
    // is turned round instead of extended, which leaves only "a".
    QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(view.selectedText(), QStringLiteral("a"));
    QTest::keyClick(&view, Qt::Key_Left);
    QVERIFY(!view.hasSelection());
}

// A window shortcut on Ctrl+C does not take the key from the focused view.
void CaptureViewTest::copyKeyBeatsWindowShortcut()
{
    QWidget window;
    auto* view = new CaptureView(&window);
    int stolen = 0;
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence::Copy);
    // Counts how often the window's action runs. Qt offers a shortcut key to the focused widget
    // first, and the action runs only if the widget does not claim it; a count of 0 therefore
    // means the view did.
    connect(action, &QAction::triggered, &window, [&] { ++stolen; });
    window.addAction(action);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->setFocus();
    view->setCapture(captureOf("copy me\r\n"));
    view->selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copy me"));
    QCOMPARE(stolen, 0);
}

void CaptureViewTest::selectAllCopiesEverything()
{
    // Large enough to make a slow copy obvious, small enough for a test.
    const std::string bytes = numberedLines(100000, 60);
    CaptureView view;
    view.setCapture(captureOf(bytes));
    view.selectAll();
    view.copy();
    // Built from the raw bytes, independently of the view: these are plain ASCII, so only the line
    // breaks differ from the copied text.
    QString expected =
        QString::fromLatin1(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.chop(1); // the last line's break is not part of the selection
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

// Ctrl+C on a selection that the memory left cannot hold as text: the error box says so, and
// the view and the clipboard stay as they were.
void CaptureViewTest::copyBeyondTheMemoryLeftIsSaid()
{
    const std::string bytes = numberedLines(300000, 100); // 30 MB: 60 MB of text to copy
    CaptureView view;
    view.setCapture(captureOf(bytes));
    view.selectAll();
    // A known text that a failed copy must leave in place; an emptied or partly filled clipboard
    // would differ from it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QStringList errors;
    setErrorBoxHandler([&errors](QWidget*, const QString& text) { errors << text; });
    // The handler holds a reference to the local list, so it has to be removed on each way out,
    // including the early returns inside QCOMPARE and QSKIP. Otherwise a later error box would
    // write into a list that no longer exists.
    const auto resetHandler = qScopeGuard([] { setErrorBoxHandler({}); });
    {
        // 16 MiB is well below the roughly 60 MB that the text needs at two bytes per character.
        // The capture is loaded and selected before this point, so only the copy meets the limit,
        // and the block ends the object's life before the results are checked.
        MemoryLimit limit(16 << 20);
        if (!limit.whyNone().isEmpty())
            QSKIP(qPrintable(limit.whyNone()));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    }
    QCOMPARE(errors, QStringList{QStringLiteral("Not enough memory.")});
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(view.hasSelection());
}

void CaptureViewTest::doubleClickSelectsWord()
{
    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf("Optical Offset (to slot 1) 120\r\n"));
    // "Optical " fills columns 0 to 7 and "Offset" columns 8 to 13, so column 10 lies inside the
    // word. The spaces around it must not be selected.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, pointOf(view, {0, 10}));
    QCOMPARE(view.selectedText(), QStringLiteral("Offset"));
}

void CaptureViewTest::findInCapture_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<CapturePos>("from"); // the cursor before the search
    QTest::addColumn<CapturePos>("start");
    QTest::addColumn<CapturePos>("end");

    // Marks rows where no match is expected: findInCapture() takes a start line below 0 to mean
    // that find() must return false.
    const CapturePos none{-1, -1};
    QTest::newRow("next") << "slot" << false << true << CapturePos{0, 0} << CapturePos{1, 6}
                          << CapturePos{1, 10};
    QTest::newRow("next after the cursor")
        << "slot" << false << true << CapturePos{1, 7} << CapturePos{3, 0} << CapturePos{3, 4};
    QTest::newRow("next wraps to the top")
        << "slot" << false << true << CapturePos{3, 1} << CapturePos{1, 6} << CapturePos{1, 10};
    // A backward search takes the match that begins before the cursor, even though this one ends
    // behind it: it covers columns 0 to 4 and the cursor is at 2. In the next row the match begins
    // exactly at the cursor, so it does not count and the search wraps.
    QTest::newRow("previous") << "slot" << true << true << CapturePos{3, 2} << CapturePos{3, 0}
                              << CapturePos{3, 4};
    QTest::newRow("previous wraps to the bottom")
        << "slot" << true << true << CapturePos{1, 6} << CapturePos{3, 0} << CapturePos{3, 4};
    QTest::newRow("case matters by default")
        << "SLOT" << false << true << CapturePos{0, 0} << none << none;
    QTest::newRow("ignoring case")
        << "SLOT" << false << false << CapturePos{1, 7} << CapturePos{3, 0} << CapturePos{3, 4};
    QTest::newRow("ignoring case beyond ASCII")
        << "ÉTÉ" << false << false << CapturePos{0, 0} << CapturePos{2, 0} << CapturePos{2, 3};
    QTest::newRow("curly quotes") << "“A”" << false << true << CapturePos{0, 0} << CapturePos{2, 4}
                                  << CapturePos{2, 7};
    QTest::newRow("not in the capture")
        << "wafer" << false << true << CapturePos{0, 0} << none << none;
    // The arrow has no Windows-1252 byte, so it cannot occur in a capture. The search must report
    // no match rather than find some substitute character.
    QTest::newRow("no Windows-1252 byte")
        << "→" << false << true << CapturePos{0, 0} << none << none;
    QTest::newRow("match at the very end")
        << "end" << false << true << CapturePos{0, 0} << CapturePos{3, 5} << CapturePos{3, 8};
    QTest::newRow("match at the very start, backward")
        << "Optical" << true << true << CapturePos{0, 3} << CapturePos{0, 0} << CapturePos{0, 7};
}

void CaptureViewTest::findInCapture()
{
    QFETCH(QString, text);
    QFETCH(bool, backward);
    QFETCH(bool, matchCase);
    QFETCH(CapturePos, from);
    QFETCH(CapturePos, start);
    QFETCH(CapturePos, end);

    CaptureView view;
    view.setCapture(captureOf("Optical 120\r\nwaf#  slot#\r\n\xe9t\xe9 \x93"
                              "A\x94\nslot end"));
    // Equal ends make an empty selection, which simply places the cursor where the search starts.
    view.select(from, from);
    const bool found = view.find(text, backward, matchCase);
    QCOMPARE(found, start.line >= 0);
    if (found) {
        QCOMPARE(view.selectionStart(), start);
        QCOMPARE(view.selectionEnd(), end);
    } else {
        QCOMPARE(view.cursorPosition(), from); // nothing changed
        QVERIFY(!view.hasSelection());
    }
}

void CaptureViewTest::findBarNextPreviousAndNotFound()
{
    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCapture(captureOf("one Two\r\ntwo two\r\nthree\r\n"));

    // The bar is opened before its parts are looked up by object name. Those names are part of
    // what this test depends on, and the check that follows stops it before a missing part could
    // be used.
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    auto* edit = view.findChild<QLineEdit*>("edtFind");
    auto* status = view.findChild<QLabel*>("lblFindStatus");
    auto* matchCase = view.findChild<QCheckBox*>("chkMatchCase");
    QVERIFY(edit && status && matchCase);
    QVERIFY(edit->isVisible());
    QVERIFY(matchCase->isChecked());

    // With case respected, "Two" at {0, 4} is skipped, so the first match is {1, 0} and the second
    // {1, 4}. The third Return wraps back to {1, 0} and says so. Shift+Return then goes backward,
    // wrapping to {1, 4}, and Shift+F3 steps back to {1, 0}.
    QTest::keyClicks(edit, "two");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(view.selectionStart(), (CapturePos{1, 0}));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(view.selectionStart(), (CapturePos{1, 4}));
    QCOMPARE(status->text(), QString());
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(view.selectionStart(), (CapturePos{1, 0}));
    QCOMPARE(status->text(), QStringLiteral("Search wrapped"));
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(view.selectionStart(), (CapturePos{1, 4}));
    QTest::keyClick(edit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(view.selectionStart(), (CapturePos{1, 0}));

    QTest::mouseClick(matchCase, Qt::LeftButton);
    QVERIFY(!matchCase->isChecked());
    // With case ignored, the step back from {1, 0} now reaches "Two" on the first line.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(view.selectionStart(), (CapturePos{0, 4}));
    QCOMPARE(view.selectedText(), QStringLiteral("Two"));

    edit->clear();
    QTest::keyClicks(edit, "four");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(status->text(), QStringLiteral("Not found"));
    QCOMPARE(view.selectedText(), QStringLiteral("Two"));

    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!edit->isVisible());
    // Once the bar is closed, the text area starts directly below the frame again, so the bar's
    // room has been returned.
    QCOMPARE(view.viewport()->geometry().top(), view.frameWidth());
}

void CaptureViewTest::findScrollsMatchIntoSight()
{
    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    std::string bytes = numberedLines(5000);
    bytes += std::string(400, ' ') + "needle\r\n";
    bytes += numberedLines(10);
    view.setCapture(captureOf(bytes));
    QVERIFY(view.find("needle"));
    QCOMPARE(view.selectionStart(), (CapturePos{5000, 400}));
    const qint64 top = view.topLine();
    QVERIFY(top <= 5000 && 5000 < top + view.viewport()->height() / view.lineHeight());
    // Both ends must be in sight: the left edge at column 400 and the right edge at column 406,
    // behind the six letters of "needle".
    QVERIFY(view.leftColumn() <= 400);
    QVERIFY(static_cast<qreal>(406 - view.leftColumn()) * view.columnWidth() <=
            view.viewport()->width());
}

void CaptureViewTest::findInNoDataReport()
{
    CaptureView view;
    view.setLines({"No mapping data found in", "/tmp/x.log", "", "Check the capture"});
    QVERIFY(view.find("capture", false, true));
    QCOMPARE(view.selectionStart(), (CapturePos{3, 10}));
    QVERIFY(view.find("x.LOG", true, false));
    QCOMPARE(view.selectionStart(), (CapturePos{1, 5}));
    QVERIFY(!view.find("X.LOG", false, true));
}

// The message names the capture's path as the system gives it: a search finds its characters
// whole, also those no capture byte can show, and folds their case as Qt does.
void CaptureViewTest::findInMessageOutsideWindows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("found");
    QTest::addColumn<CapturePos>("start");
    QTest::addColumn<CapturePos>("end");
    // Default positions fill the cells of the row without a match; the test does not read them
    // there.
    const CapturePos nowhere;
    QTest::newRow("CJK folder") << QStringLiteral("\u65e5\u672c/") << false << true << true
                                << CapturePos{1, 5} << CapturePos{1, 8};
    QTest::newRow("Polish name, other case")
        << QStringLiteral("\u0141\u00d3D\u0179") << false << false << true << CapturePos{1, 8}
        << CapturePos{1, 12};
    QTest::newRow("backward, wrapping to the last")
        << QStringLiteral("\u0142\u00f3d\u017a") << true << true << true << CapturePos{1, 8}
        << CapturePos{1, 12};
    // Columns count UTF-16 units, as QString does. The folder part takes columns 5 to 7 and the
    // name 8 to 11, and the emoji is a surrogate pair, so its match runs from 12 to 14.
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << false << true << true
                           << CapturePos{1, 12} << CapturePos{1, 14};
    QTest::newRow("case minded") << QStringLiteral("\u0141\u00d3D\u0179") << false << true << false
                                 << nowhere << nowhere;
}

void CaptureViewTest::findInMessageOutsideWindows1252()
{
    QFETCH(QString, text);
    QFETCH(bool, backward);
    QFETCH(bool, matchCase);
    QFETCH(bool, found);
    QFETCH(CapturePos, start);
    QFETCH(CapturePos, end);
    CaptureView view;
    view.setLines({QStringLiteral("No mapping data found in"),
                   QStringLiteral("/tmp/\u65e5\u672c/\u0142\u00f3d\u017a\U0001F600.log")});
    QCOMPARE(view.find(text, backward, matchCase), found);
    if (found) {
        QCOMPARE(view.selectionStart(), start);
        QCOMPARE(view.selectionEnd(), end);
        // Compared with case folded, because the selection holds the message's own spelling and
        // not the one that was searched for.
        QCOMPARE(view.selectedText().toCaseFolded(), text.toCaseFolded());
    }
}

// A live session's text lies in blocks and grows while it is shown: the view reads it as it is
// now, and copies and finds across the blocks as in a file.
void CaptureViewTest::growingCaptureIsReadAsItIsNow()
{
    // The test keeps its own writable pointer to the text the view shows, so it can add to it
    // later. The first part alone is 41 bytes, more than two blocks of 16.
    auto growing = std::make_shared<corvane::GrowingCaptureText>(16); // small blocks
    const std::string first = "Optical 120\r\nwaf#  slot#\r\n  1  slot one\r\n";
    growing->append(first);
    CaptureView view;
    view.setCapture(growing);
    QCOMPARE(view.lineCount(), 3);
    // The word "slot" is cut between two appends, so a later search for it has to join the pieces.
    // The final "end" has no line break yet still counts as a line, which makes five.
    growing->append("  2  sl");
    growing->append("ot two\r\nend");
    // Tells the view that its text has grown; the new line count is read only after this call.
    view.textGrew();
    QCOMPARE(view.lineCount(), 5);

    view.selectAll();
    view.copy();
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromLatin1(first + "  2  slot two\r\nend")
                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Drops the full selection and puts the cursor back at the start, so that the next search runs
    // from the top. The searches after it each continue from the match before: up to {2, 5}, then
    // down to {4, 0}.
    view.select({0, 0}, {0, 0});
    QVERIFY(view.find("slot two", false, true));
    QCOMPARE(view.selectionStart(), (CapturePos{3, 5}));
    QCOMPARE(view.selectionEnd(), (CapturePos{3, 13}));
    QVERIFY(view.find("SLOT", true, false));
    QCOMPARE(view.selectionStart(), (CapturePos{2, 5}));
    QVERIFY(view.find("end", false, true));
    QCOMPARE(view.selectionStart(), (CapturePos{4, 0}));
}

void CaptureViewTest::paintsInTextColour()
{
    CaptureView view;
    sizeForLines(view, 20, referenceWidth(view) + 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setLines({"WWWWWWWWWW"});
    view.setTextColor(Qt::red);
    QCOMPARE(view.textColor(), QColor(Qt::red));

    // Renders the viewport afresh at each call and counts the clearly red pixels. The limits leave
    // out the paler edges that smoothed letters have, and the count of 0 after clear() shows that
    // the red came from the text.
    auto redPixels = [&] {
        const QImage image = view.viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qRed(image.pixel(x, y)) > 160 && qGreen(image.pixel(x, y)) < 96 &&
                         qBlue(image.pixel(x, y)) < 96;
        return count;
    };
    QVERIFY(redPixels() > 20);
    view.clear();
    QCOMPARE(redPixels(), 0);
}

// Supplies a main() that creates the application object widgets need and runs the slots. As the
// class is declared in a source file, its generated meta-object code has to be included below it.
QTEST_MAIN(CaptureViewTest)
#include "CaptureViewTest.moc"
