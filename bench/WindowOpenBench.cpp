// Drives the real calculator window offscreen and times one Open Log of a capture, from the
// click until the results are shown and the capture view is painted at the mapping table;
// for comparison the same file through QPlainTextEdit::setPlainText. Prints one line of
// "key value" pairs; bench/measure-window.sh runs it and makes the table.
//
//   corvane-window-bench open FILE [--no-copy]
//                                         Open Log of FILE through the window; --no-copy
//                                         leaves out copying the whole capture (huge at 1 GB)
//   corvane-window-bench plain FILE       the same file in a QPlainTextEdit
//   corvane-window-bench chart FILE       ticks redrawn on the Chart page, a record saved
//   corvane-window-bench busy FILE        how long Open Log and a tick keep the window busy,
//                                         with the strip's notes laid out and painted
//   corvane-window-bench record FILE [pdf] one text (or PDF) record saved: the time and the
//                                         peak memory after Open Log and after the save
//   corvane-window-bench tables FILE      Open Log as `open` times it, then the first step into
//                                         the table chooser (every table listed, the one
//                                         before the last shown) and a comparison chosen
//   corvane-window-bench phases FILE      the parts of Open Log one by one (median of 5 each):
//                                         fresh memory for the bytes, fresh 4 KiB pages
//                                         written once and again, reading the file into
//                                         memory already touched, the line index, the whole
//                                         capture text as Open Log takes it, the reader, and
//                                         the view converting and painting its lines
#include "CaptureReader.h"
#include "CaptureText.h"
#include "CaptureView.h"
#include "CorvaneMain.h"
#include "Data.h"
#include "DeltaChart.h"
#include "LineIndex.h"
#include "PageBuffer.h"
#include "RecordChooser.h"
#include "SignalHandlers.h"
#include "SlotTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first
#include <psapi.h>
#else
#include <sys/mman.h>
#endif

using namespace corvane::ui;

namespace {

// Peak resident set size of this process so far, in KiB (on Windows the peak working set).
long peakKiB()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
#endif
}

double millis(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Lets the window settle: posted events, layout, the first paint.
void settle(QWidget& widget)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    widget.repaint();
}

// The real window offscreen, its program folder a temporary one and Open Log answered with
// `path`, shown (at `size`, where one is given) and settled.
struct ShownWindow
{
    explicit ShownWindow(const QString& path, QSize size = {}) : window(data, folder.path())
    {
        window.setFileChooser([path](QWidget*, const QString&) { return path; });
        if (size.isValid())
            window.resize(size);
        window.show();
        settle(window);
    }

    // Open Log, from the click until the results are shown and the view is painted where it
    // now stands: its time in ms.
    double openLog()
    {
        QElapsedTimer timer;
        timer.start();
        window.findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
        QCoreApplication::processEvents();
        window.repaint();
        return millis(timer);
    }

    QTemporaryDir folder;
    corvane::TdtmData data;
    TfrmCorvaneMain window;
};

int runOpen(const QString& path, bool copyAll)
{
    ShownWindow shown(path);
    TfrmCorvaneMain& window = shown.window;
    const long emptyPeak = peakKiB();

    const double openMs = shown.openLog();
    QElapsedTimer timer;
    timer.start();

    auto* view = window.findChild<CaptureView*>(QStringLiteral("mmoOrig"));
    const bool resultsShown =
        !window.findChild<QLabel*>(QStringLiteral("lblThru"))->text().isEmpty();
    const bool scrolled = view->topLine() == qint64(window.scrollLines()) + 1;
    if (!resultsShown || !scrolled) {
        std::fprintf(stderr,
                     "Open Log did not reach the results (shown %d, top line %lld, "
                     "scroll lines %d)\n",
                     resultsShown, static_cast<long long>(view->topLine()), window.scrollLines());
        return 1;
    }
    const long openPeak = peakKiB();
    const qint64 topLine = view->topLine();

    // Scrolling to any line and painting it: the slowest of 200 jumps.
    double slowestJumpMs = 0;
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i) {
        timer.restart();
        view->setTopLine(static_cast<qint64>(random.bounded(view->lineCount())));
        view->viewport()->repaint();
        slowestJumpMs = std::max(slowestJumpMs, millis(timer));
    }

    // Find of a text the capture does not hold: the whole capture searched. A short text
    // lets the search skip less.
    timer.restart();
    bool found = view->find(QStringLiteral("no such text in the capture"));
    const double findMs = millis(timer);
    timer.restart();
    found = view->find(QStringLiteral("zqx")) || found;
    const double findShortMs = millis(timer);

    // Ctrl+A, Ctrl+C of the whole capture.
    double copyMs = 0;
    if (copyAll) {
        view->selectAll();
        timer.restart();
        view->copy();
        copyMs = millis(timer);
    }

    std::printf("open_ms %.1f lines %lld top_line %lld empty_peak_kib %ld open_peak_kib %ld "
                "slowest_jump_ms %.2f find_missing_ms %.1f find_short_missing_ms %.1f found %d "
                "copy_all_ms %.1f copy_peak_kib %ld\n",
                openMs, static_cast<long long>(view->lineCount()), static_cast<long long>(topLine),
                emptyPeak, openPeak, slowestJumpMs, findMs, findShortMs, found, copyMs, peakKiB());
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// On the Chart page: a tick reaching the table until the chart is painted again, and Save
// Record as PDF and as text, from the key to the file in place.
int runChart(const QString& path)
{
    ShownWindow shown(path, TfrmCorvaneMain::minimumOuterSize);
    TfrmCorvaneMain& window = shown.window;
    window.findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgeMain"));
    pages->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tabChart")));
    auto* chart = window.findChild<corvane::ui::DeltaChart*>(QStringLiteral("chtDeltas"));
    auto* model = window.findChild<QAbstractItemModel*>(QStringLiteral("dtsData"));
    settle(window);
    const int rows = model->rowCount();
    if (rows == 0) {
        std::fprintf(stderr, "no rows in %s\n", qPrintable(path));
        return 1;
    }

    std::vector<double> ticks;
    QElapsedTimer timer;
    for (int i = 0; i < 200; ++i) {
        const QModelIndex select = model->index(i % rows, SlotTableModel::Select);
        timer.start();
        model->setData(select, !select.data(Qt::EditRole).toBool());
        chart->repaint();
        ticks.push_back(millis(timer));
    }

    auto save = [&](corvane::ui::RecordFormat format, const QString& name) {
        std::vector<double> times;
        const QString target = shown.folder.filePath(name);
        window.setRecordChooser([&](QWidget*, const QString&) {
            return corvane::ui::RecordTarget{target, format};
        });
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            std::fprintf(stderr, "the window did not become active: Ctrl+S may not arrive\n");
        for (int i = 0; i < 11; ++i) {
            timer.start();
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
            times.push_back(millis(timer));
        }
        return std::make_pair(median(times), QFileInfo(target).size());
    };
    const auto [pdfMs, pdfBytes] = save(corvane::ui::RecordFormat::Pdf, QStringLiteral("r.pdf"));
    const auto [textMs, textBytes] = save(corvane::ui::RecordFormat::Text, QStringLiteral("r.txt"));
    std::printf("rows %d tick_redraw_median_ms %.2f tick_redraw_max_ms %.2f save_pdf_ms %.1f "
                "pdf_bytes %lld save_text_ms %.1f text_bytes %lld\n",
                rows, median(ticks), *std::max_element(ticks.begin(), ticks.end()), pdfMs,
                static_cast<long long>(pdfBytes), textMs, static_cast<long long>(textBytes));
    return 0;
}

// Open Log, then ticks of the first rows on the Output page, each timed until the window has
// handled what it caused (the strip's notes laid out, the grid and the results updated) and
// painted itself: the time the user waits for a window that does not answer. Notes that name
// rows (such as the slots whose Delta wrapped) must not make it longer than a plain table's.
int runBusy(const QString& path)
{
    ShownWindow shown(path);
    TfrmCorvaneMain& window = shown.window;
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgeMain"));
    pages->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tabOutput")));
    settle(window);

    QElapsedTimer timer;
    timer.start();
    window.findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
    settle(window);
    const double openMs = millis(timer);

    auto* model = window.findChild<QAbstractItemModel*>(QStringLiteral("dtsData"));
    const int rows = model->rowCount();
    if (rows == 0) {
        std::fprintf(stderr, "no rows in %s\n", qPrintable(path));
        return 1;
    }
    std::vector<double> ticks;
    for (int i = 0; i < 11; ++i) {
        const QModelIndex select = model->index(i % std::min(rows, 3), SlotTableModel::Select);
        timer.start();
        model->setData(select, !select.data(Qt::EditRole).toBool());
        settle(window);
        ticks.push_back(millis(timer));
    }
    const auto* notes = window.findChild<QLabel*>(QStringLiteral("lblMessage"));
    std::printf("rows %d open_busy_ms %.1f tick_busy_median_ms %.1f tick_busy_max_ms %.1f "
                "note_chars %lld\n",
                rows, openMs, median(ticks), *std::max_element(ticks.begin(), ticks.end()),
                static_cast<long long>(notes ? notes->text().size() : -1));
    return 0;
}

// One Save Record of FILE's table, once: its time and the peak resident memory before and after,
// which shows what saving a huge table costs beyond opening it.
int runRecord(const QString& path, corvane::ui::RecordFormat format)
{
    ShownWindow shown(path);
    TfrmCorvaneMain& window = shown.window;
    window.findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
    settle(window);
    const int rows = window.findChild<QAbstractItemModel*>(QStringLiteral("dtsData"))->rowCount();
    if (rows == 0) {
        std::fprintf(stderr, "no rows in %s\n", qPrintable(path));
        return 1;
    }
    const QString target = shown.folder.filePath(QStringLiteral("record"));
    window.setRecordChooser([&](QWidget*, const QString&) {
        return corvane::ui::RecordTarget{target, format};
    });
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the window did not become active: Ctrl+S may not arrive\n");
    const long openPeak = peakKiB();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    const double saveMs = millis(timer);
    std::printf("rows %d capture_bytes %lld open_peak_kib %ld save_ms %.1f record_bytes %lld "
                "save_peak_kib %ld\n",
                rows, static_cast<long long>(QFileInfo(path).size()), openPeak, saveMs,
                static_cast<long long>(QFileInfo(target).size()), peakKiB());
    const QString keep = qEnvironmentVariable("CORVANE_BENCH_KEEP_RECORD");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(target, keep);
    }
    return 0;
}

// Open Log's parts one by one, each the median of five runs, so that a slow system shows which
// part it is slow at.
int runPhases(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    QFileInfo info(path);
    const auto size = static_cast<std::size_t>(info.size());
    constexpr int runs = 5;
    auto medianOf = [](auto&& step) {
        std::vector<double> times;
        QElapsedTimer timer;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            step();
            times.push_back(millis(timer));
        }
        return median(times);
    };

    // Memory the program has not touched yet, as the bytes of a capture read into memory take.
    const double freshMs = medianOf([&] {
        corvane::PageBuffer buffer(size);
        auto* bytes = static_cast<volatile char*>(buffer.data());
        for (std::size_t i = 0; i < size; i += 4096)
            bytes[i] = 1;
    });

    // Fresh memory in pages of 4 KiB, as Windows hands it to a program without the right to
    // large pages, written once and then once more: on a virtual machine the first write to
    // each page can cost far more than the fault itself, on Linux as under Wine.
    double smallMs = 0;
    double againMs = 0;
    {
        std::vector<double> first;
        std::vector<double> second;
        for (int i = 0; i < runs; ++i) {
#ifdef Q_OS_WIN
            void* memory = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
#else
            void* memory =
                mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                memory = nullptr;
            else
                madvise(memory, size, MADV_NOHUGEPAGE);
#endif
            if (!memory)
                break;
            auto* bytes = static_cast<volatile char*>(memory);
            for (std::vector<double>* times : {&first, &second}) {
                QElapsedTimer timer;
                timer.start();
                for (std::size_t at = 0; at < size; at += 4096)
                    bytes[at] = 1;
                times->push_back(millis(timer));
            }
#ifdef Q_OS_WIN
            VirtualFree(memory, 0, MEM_RELEASE);
#else
            munmap(memory, size);
#endif
        }
        if (!first.empty()) {
            smallMs = median(first);
            againMs = median(second);
        }
    }

    // Reading alone: into memory touched before.
    std::vector<char> bytes(size);
    const double readMs = medianOf([&] {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f)
            return;
        std::size_t got = 0;
        while (got < size) {
            const std::size_t n = std::fread(bytes.data() + got, 1, size - got, f);
            if (n == 0)
                break;
            got += n;
        }
        std::fclose(f);
    });

    std::size_t lines = 0;
    const double indexMs = medianOf([&] {
        corvane::LineIndex index;
        index.append(reinterpret_cast<const unsigned char*>(bytes.data()), size);
        lines = index.lineCount();
    });

    // All of it as Open Log takes it: read (or mapped) and indexed.
    const double textMs = medianOf([&] { corvane::CaptureText::fromFile(file); });

    const auto text =
        std::make_shared<const corvane::CaptureText>(corvane::CaptureText::fromFile(file));
    corvane::LoadResult result;
    const double loadMs = medianOf([&] { result = corvane::loadCapture(*text, {}); });

    // The view turning the capture's bytes into the characters it paints, at the table.
    CaptureView view;
    view.resize(600, 300);
    view.show();
    settle(view);
    const double paintMs = medianOf([&] {
        view.setCapture(text);
        view.setTopLine(static_cast<qint64>(result.headerLine));
        view.viewport()->repaint();
    });

    std::printf("bytes %zu lines %zu fresh_ms %.1f small_ms %.1f again_ms %.1f read_ms %.1f "
                "index_ms %.1f text_ms %.1f load_ms %.1f paint_ms %.1f\n",
                size, lines, freshMs, smallMs, againMs, readMs, indexMs, textMs, loadMs, paintMs);
    return 0;
}

int runPlain(const QString& path)
{
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    edit.setFont(font);
    edit.resize(600, 300);
    edit.show();
    settle(edit);

    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 2;
    }
    edit.setPlainText(QString::fromLatin1(file.readAll()));
    QCoreApplication::processEvents();
    edit.repaint();
    std::printf("plain_ms %.1f blocks %d peak_kib %ld\n", millis(timer),
                edit.document()->blockCount(), peakKiB());
    return 0;
}

int runTables(const QString& path)
{
    ShownWindow shown(path);
    TfrmCorvaneMain& window = shown.window;
    const double openMs = shown.openLog();
    QElapsedTimer timer;

    auto* tables = window.findChild<QComboBox*>(QStringLiteral("cboTable"));
    auto* compare = window.findChild<QComboBox*>(QStringLiteral("cboCompare"));
    window.findChild<QTabWidget*>(QStringLiteral("pgeMain"))->setCurrentIndex(1);
    settle(window);
    // The first step lists every table and shows the one before the last.
    tables->setFocus();
    timer.start();
    QTest::keyClick(tables, Qt::Key_Up);
    QCoreApplication::processEvents();
    window.repaint();
    const double listMs = millis(timer);
    compare->setFocus();
    timer.restart();
    QTest::keyClick(compare, Qt::Key_End);
    QCoreApplication::processEvents();
    window.repaint();
    const double compareMs = millis(timer);
    std::printf("open_ms %.1f tables %d list_and_show_ms %.1f compare_ms %.1f\n", openMs,
                tables->count(), listMs, compareMs);
    return tables->count() > 1 && compare->currentIndex() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    corvane::installCaptureSignalHandlers(); // as the program does: captures are mapped
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("open") && args.size() == 3)
        return runOpen(args[2], true);
    if (mode == QLatin1String("open") && args.size() == 4 && args[3] == QLatin1String("--no-copy"))
        return runOpen(args[2], false);
    if (mode == QLatin1String("plain") && args.size() == 3)
        return runPlain(args[2]);
    if (mode == QLatin1String("chart") && args.size() == 3)
        return runChart(args[2]);
    if (mode == QLatin1String("busy") && args.size() == 3)
        return runBusy(args[2]);
    if (mode == QLatin1String("phases") && args.size() == 3)
        return runPhases(args[2]);
    if (mode == QLatin1String("tables") && args.size() == 3)
        return runTables(args[2]);
    if (mode == QLatin1String("record") && args.size() == 3)
        return runRecord(args[2], corvane::ui::RecordFormat::Text);
    if (mode == QLatin1String("record") && args.size() == 4 && args[3] == QLatin1String("pdf"))
        return runRecord(args[2], corvane::ui::RecordFormat::Pdf);
    std::fprintf(stderr, "usage: corvane-window-bench open FILE [--no-copy] | plain FILE | chart "
                         "FILE | busy FILE | record FILE [pdf] | phases FILE | tables FILE\n");
    return 2;
}
