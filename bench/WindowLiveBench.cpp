// The real calculator window on a live session at 1 MB/s: a pseudo-terminal stands in for the
// prober's port, and a writer thread prints the synthetic capture into it (chatter lines, a
// mapping table about every MB, "Optical" lines between), an hour at 115200 baud by default.
// Measures on the GUI thread, MB by MB: its processor time, the longest stall of its event
// loop (the gap between ticks of a 10 ms timer) and the bytes not yet received; and per table
// the delay from writing the line that completes it to the new value in the results, as set
// (the session's table signal, after the window has handled it) and as painted (the next paint
// of the new-value label, when the Output page is shown), early and late in the session.
//
//     corvane-window-live-bench [--mb MB] [--rate MB_PER_S] [--page input|output]
//                               [--series FILE]
//
// --mb: the session's size in 10^6 bytes (default 41.472, an hour at 115200 baud). --rate: how
// fast the writer prints (default 1 MB/s; more makes a longer session in the same time, to see
// whether the cost grows with the session).
// --page: the page shown while the session runs (default input: the capture view follows the
// end; output: the grid and the results). --series: every MB's figures as tab-separated text.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Linux only.

#include "PseudoTerminal.h"

#include "ConnectSettings.h"
#include "CorvaneMain.h"
#include "Data.h"
#include "ErrorBox.h"
#include "SerialSession.h"
#include "SyntheticCapture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace corvane::ui;
using corvane::live::PseudoTerminal;
using corvane::live::SerialSession;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double megabyte = 1e6;
// 115200 baud, 10 bits a byte, for an hour.
constexpr std::size_t hourAt115200 = 11'520 * 3600;
// What the writer hands the pseudo-terminal at a time (10 ms at 1 MB/s) at most.
constexpr std::size_t chunkSize = 10'000;

double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// The machine's load average over the last minute: the machine is shared, and a stall the
// GUI thread did not cause shows up as a long gap with little of its own work in it.
std::string loadAverage()
{
    std::string text;
    if (FILE* in = std::fopen("/proc/loadavg", "r")) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, in))
            text.assign(buffer, std::strcspn(buffer, " "));
        std::fclose(in);
    }
    return text;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A table of the session: where the line that completes it lies, and slot 1's delta (the new
// value with slot 1 ticked is the last "Optical" line's offset plus it).
struct Table
{
    std::size_t completeStart = 0;
    std::size_t completeEnd = 0;
    long long slotOneDelta = 0;
};

// An "Optical" line: the offset after its line break, and its value.
struct Optical
{
    std::size_t end = 0;
    long long value = 0;
};

struct Session
{
    std::vector<Table> tables;
    std::vector<Optical> opticals;

    // The new value the window shows for `table`: its own "Optical" line is the last one
    // before the line that completes it. One after it, even in the same read, waits for the
    // next header or a pause.
    long long newValue(const Table& table) const
    {
        const auto after = std::upper_bound(
            opticals.begin(), opticals.end(), table.completeStart,
            [](std::size_t at, const Optical& optical) { return at < optical.end; });
        return (after == opticals.begin() ? 0 : std::prev(after)->value) + table.slotOneDelta;
    }
};

long long lastNumber(std::string_view line)
{
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] < '0' || line[end - 1] > '9'))
        --end;
    std::size_t begin = end;
    while (begin > 0 && line[begin - 1] >= '0' && line[begin - 1] <= '9')
        --begin;
    if (begin > 0 && line[begin - 1] == '-')
        --begin;
    long long value = 0;
    std::from_chars(line.data() + begin, line.data() + end, value);
    return value;
}

// The n-th (from 0) blank-separated field of a row.
long long field(std::string_view row, int n)
{
    std::size_t at = 0;
    for (int i = 0;; ++i) {
        at = row.find_first_not_of(' ', at);
        const std::size_t end = std::min(row.find(' ', at), row.size());
        if (i == n) {
            long long value = 0;
            std::from_chars(row.data() + at, row.data() + end, value);
            return value;
        }
        at = end;
    }
}

// The tables of a capture whose lines end in CR LF, as the synthetic capture writes them.
Session findTables(std::string_view text)
{
    Session session;
    std::vector<Table>& tables = session.tables;
    bool inTable = false;
    bool firstRow = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
        std::string_view line = text.substr(at, next - at);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        const bool row = !line.empty() && line.front() == ' ';
        if (inTable && row && firstRow) {
            // wafer, slot, min, mid (calculated), max, low, mid (measured), ...
            tables.back().slotOneDelta = field(line, 6) - field(line, 3);
            firstRow = false;
        } else if (inTable && !row) {
            tables.back().completeStart = at;
            tables.back().completeEnd = next;
            inTable = false;
        }
        if (line.find("waf#") != std::string_view::npos) {
            tables.push_back({});
            inTable = true;
            firstRow = true;
        } else if (line.find("Optical") != std::string_view::npos) {
            session.opticals.push_back({next, lastNumber(line)});
        }
        at = next;
    }
    if (inTable)
        tables.pop_back(); // never completed by a line
    return session;
}

struct Options
{
    std::size_t bytes = hourAt115200;
    double rate = 1; // MB a second
    bool outputPage = false;
    const char* seriesPath = nullptr;
};

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--mb" && hasValue) {
            options.bytes = static_cast<std::size_t>(std::atof(argv[++i]) * megabyte);
        } else if (arg == "--rate" && hasValue) {
            options.rate = std::atof(argv[++i]);
        } else if (arg == "--page" && hasValue) {
            const std::string_view page = argv[++i];
            if (page != "input" && page != "output")
                return false;
            options.outputPage = page == "output";
        } else if (arg == "--series" && hasValue) {
            options.seriesPath = argv[++i];
        } else {
            return false;
        }
    }
    return options.bytes >= 2 * chunkSize && options.rate > 0;
}

// One tick of the 10 ms timer.
struct Sample
{
    Clock::time_point at;
    double cpuMs;
    qint64 received;
    qint64 sent;
};

// What one MB of the session cost the GUI thread.
struct MbFigures
{
    double cpuMs = 0;
    double longestGapMs = 0;
    double longestGapBusyMs = 0; // the GUI thread's own work during that gap
    qint64 largestBacklog = 0;
};

// The figures of MB k: from the first tick that saw k MB received to the first that saw k + 1.
std::vector<MbFigures> perMb(const std::vector<Sample>& samples, std::size_t bytes)
{
    std::vector<MbFigures> figures;
    std::size_t from = 0;
    for (std::size_t k = 1; static_cast<double>(k) * megabyte <= static_cast<double>(bytes); ++k) {
        std::size_t to = from;
        while (to < samples.size() &&
               static_cast<double>(samples[to].received) < static_cast<double>(k) * megabyte)
            ++to;
        if (to == samples.size())
            break;
        MbFigures mb;
        mb.cpuMs = samples[to].cpuMs - samples[from].cpuMs;
        for (std::size_t i = from + 1; i <= to; ++i) {
            const double gap = ms(samples[i].at - samples[i - 1].at);
            if (gap > mb.longestGapMs) {
                mb.longestGapMs = gap;
                mb.longestGapBusyMs = samples[i].cpuMs - samples[i - 1].cpuMs;
            }
            mb.largestBacklog = std::max(mb.largestBacklog, samples[i].sent - samples[i].received);
        }
        figures.push_back(mb);
        from = to;
    }
    return figures;
}

void printMbRange(const char* what, const std::vector<MbFigures>& mbs, std::size_t first,
                  std::size_t count)
{
    count = std::min(count, mbs.size() - first);
    double cpu = 0;
    MbFigures worst;
    for (std::size_t k = first; k < first + count; ++k) {
        cpu += mbs[k].cpuMs;
        if (mbs[k].longestGapMs > worst.longestGapMs) {
            worst.longestGapMs = mbs[k].longestGapMs;
            worst.longestGapBusyMs = mbs[k].longestGapBusyMs;
        }
        worst.largestBacklog = std::max(worst.largestBacklog, mbs[k].largestBacklog);
    }
    std::printf("  %-14s MB %2zu-%-2zu  busy %6.1f ms/MB  longest stall %6.1f ms (busy %5.1f)  "
                "backlog at most %5.1f KB\n",
                what, first + 1, first + count, cpu / static_cast<double>(count),
                worst.longestGapMs, worst.longestGapBusyMs,
                static_cast<double>(worst.largestBacklog) / 1e3);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Delays in wall-clock time, and the GUI thread's processor time within each.
struct Delays
{
    std::vector<double> wallMs;
    std::vector<double> busyMs;
};

void printDelays(const char* what, const Delays& all, std::size_t first, std::size_t count)
{
    auto part = [&](const std::vector<double>& v) {
        return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(first),
                                   v.begin() + static_cast<std::ptrdiff_t>(first + count));
    };
    const std::vector<double> wall = part(all.wallMs);
    const std::vector<double> busy = all.busyMs.empty() ? std::vector<double>{} : part(all.busyMs);
    std::printf("    %-12s tables %3zu  median %6.2f ms  max %6.2f ms", what, wall.size(),
                median(wall), *std::max_element(wall.begin(), wall.end()));
    if (!busy.empty())
        std::printf("   GUI thread busy in it: median %5.2f ms  max %5.2f ms", median(busy),
                    *std::max_element(busy.begin(), busy.end()));
    std::printf("\n");
}

void printDelayRows(const char* what, const Delays& delays)
{
    if (delays.wallMs.empty())
        return;
    std::printf("  %s\n", what);
    const std::size_t n = delays.wallMs.size();
    const std::size_t third = std::max<std::size_t>(1, n / 3);
    printDelays("first third", delays, 0, third);
    printDelays("last third", delays, n - third, third);
    printDelays("all", delays, 0, n);
}

// Notes the time of the label's next paint after arm().
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    void arm(std::size_t index) { m_armed = static_cast<long long>(index); }
    std::vector<Clock::time_point> painted;
    std::vector<double> paintedCpuMs;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_armed >= 0) {
            const auto index = static_cast<std::size_t>(m_armed);
            painted.resize(index + 1);
            paintedCpuMs.resize(index + 1);
            painted[index] = Clock::now();
            paintedCpuMs[index] = threadCpuMs();
            m_armed = -1;
        }
        return false;
    }

private:
    long long m_armed = -1;
};

int run(const Options& options)
{
    const std::string session = corvane::bench::makeCapture(options.bytes);
    const Session parts = findTables(session);
    const std::vector<Table>& tables = parts.tables;
    PseudoTerminal pty;
    QTemporaryDir folder;
    QTemporaryDir logs;
    if (!pty.ready() || !folder.isValid() || !logs.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal or temporary folder\n");
        return 1;
    }
    QStringList errors;
    setErrorBoxHandler([&](QWidget*, const QString& text) { errors << text; });

    corvane::TdtmData data;
    TfrmCorvaneMain window(data, folder.path());
    ConnectSettings settings;
    settings.portName = pty.slavePath();
    settings.baudRate = 115200;
    settings.logFolder = logs.path();
    window.setConnectChooser([settings](QWidget*, const ConnectSettings&) { return settings; });
    window.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    window.findChild<QPushButton*>(QStringLiteral("btnConnect"))->click();
    auto* live = window.findChild<SerialSession*>(QStringLiteral("FSession"));
    if (!live || !live->isActive()) {
        std::fprintf(stderr, "the window did not connect: %s\n",
                     qPrintable(errors.join(QLatin1Char('\n'))));
        return 1;
    }
    if (options.outputPage) {
        auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgeMain"));
        pages->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tabOutput")));
    }
    auto* newValue = window.findChild<QLabel*>(QStringLiteral("lblThru"));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    // The window's part of each table: from the bytes received to the results set.
    std::vector<Clock::time_point> setAt;
    std::vector<double> setCpuMs;
    std::vector<double> tableCpuMs;
    std::vector<QString> shown;
    double receivedCpuMs = 0;
    std::size_t reads = 0;
    PaintWatch paints(newValue);
    QObject hooks; // declared after what its connections use, so it goes first
    QObject::connect(live, &SerialSession::received, &hooks, [&] {
        receivedCpuMs = threadCpuMs();
        ++reads;
    });
    // Connected after the window's own handler, so it runs once the window has shown the table.
    QObject::connect(live, &SerialSession::tableChanged, &hooks,
                     [&](const corvane::LiveUpdate& update) {
                         if (update.change != corvane::TableChange::NewTable)
                             return;
                         setAt.push_back(Clock::now());
                         setCpuMs.push_back(threadCpuMs());
                         tableCpuMs.push_back(setCpuMs.back() - receivedCpuMs);
                         shown.push_back(newValue->text());
                         paints.arm(setAt.size() - 1);
                     });

    // The writer: the session at the rate in chunks of 10 KB, each table's completing line in a
    // write of its own, stamped just before it is written.
    std::vector<Clock::time_point> written(tables.size());
    std::vector<double> writtenCpuMs(tables.size()); // the GUI thread's processor time then
    clockid_t guiClock{};
    pthread_getcpuclockid(pthread_self(), &guiClock);
    std::atomic<qint64> sent{0};
    std::atomic<bool> done{false};
    double writerLateMs = 0;
    std::thread writer([&] {
        const Clock::time_point start = Clock::now();
        std::size_t at = 0;
        std::size_t table = 0;
        while (at < session.size()) {
            std::size_t end = std::min(session.size(), at + chunkSize);
            if (table < tables.size()) {
                if (at == tables[table].completeStart) {
                    end = tables[table].completeEnd;
                    written[table] = Clock::now();
                    writtenCpuMs[table] = cpuMs(guiClock);
                    ++table;
                } else {
                    end = std::min(end, tables[table].completeStart);
                }
            }
            if (!pty.write(
                    QByteArray::fromRawData(session.data() + at, static_cast<qsizetype>(end - at))))
                break;
            at = end;
            sent = static_cast<qint64>(at);
            // At 1 MB/s a byte a microsecond.
            std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long long>(
                                                      static_cast<double>(at) / options.rate)));
        }
        // Behind the schedule by this much: the pseudo-terminal was full.
        writerLateMs = ms(Clock::now() - start) -
                       static_cast<double>(session.size()) / megabyte / options.rate * 1e3;
        done = true;
    });

    std::vector<Sample> samples;
    samples.reserve(static_cast<std::size_t>(static_cast<double>(options.bytes) / 1e4) + 2000);
    Clock::time_point doneAt{};
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        samples.push_back({Clock::now(), threadCpuMs(), live->bytesReceived(), sent.load()});
        if (!done)
            return;
        if (doneAt == Clock::time_point{})
            doneAt = Clock::now();
        // Every byte received, or ten seconds given to the backlog.
        if (live->bytesReceived() >= static_cast<qint64>(session.size()) ||
            Clock::now() - doneAt > std::chrono::seconds(10))
            QCoreApplication::quit();
    });
    const std::string loadBefore = loadAverage();
    const double cpuStart = threadCpuMs();
    const Clock::time_point wallStart = Clock::now();
    samples.push_back({wallStart, cpuStart, 0, 0});
    tick.start();
    QCoreApplication::exec();
    const double cpu = threadCpuMs() - cpuStart;
    const double wall = ms(Clock::now() - wallStart);
    const double catchUpMs = ms(Clock::now() - doneAt);
    writer.join();
    const qint64 received = live->bytesReceived();
    window.findChild<QPushButton*>(QStringLiteral("btnConnect"))->click(); // disconnect

    // --- the figures ---
    const double mb = static_cast<double>(received) / megabyte;
    std::printf("Window on a live session (%s page, platform %s, load %s to %s): %.2f MB sent, "
                "%.2f MB received, %zu tables written, %zu shown\n",
                options.outputPage ? "Output" : "Input",
                qPrintable(QGuiApplication::platformName()), loadBefore.c_str(),
                loadAverage().c_str(), static_cast<double>(session.size()) / megabyte, mb,
                tables.size(), setAt.size());
    std::printf("  keeps up at %g MB/s: %s (writer %.0f ms behind its schedule; the last byte "
                "received %.0f ms after the last was written)\n",
                options.rate,
                received == static_cast<qint64>(session.size()) ? "yes, every byte received"
                                                                : "NO, bytes missing",
                writerLateMs, catchUpMs);
    std::printf("  GUI thread busy %.1f ms per MB received over the session (%.1f%% of %.1f s); "
                "%zu reads of %.0f bytes on average\n",
                cpu / mb, 100 * cpu / wall, wall / 1e3, reads,
                static_cast<double>(received) /
                    static_cast<double>(std::max<std::size_t>(1, reads)));
    const std::vector<MbFigures> mbs = perMb(samples, static_cast<std::size_t>(received));
    if (!mbs.empty()) {
        const std::size_t n = mbs.size();
        const std::size_t span = std::min<std::size_t>(5, n);
        printMbRange("first MB", mbs, 0, 1);
        printMbRange("middle MB", mbs, n / 2, 1);
        printMbRange("last MB", mbs, n - 1, 1);
        printMbRange("first 5 MB", mbs, 0, span);
        printMbRange("middle 5 MB", mbs, (n - span) / 2, span);
        printMbRange("last 5 MB", mbs, n - span, span);
        printMbRange("whole session", mbs, 0, n);
    }
    if (options.seriesPath) {
        if (FILE* out = std::fopen(options.seriesPath, "w")) {
            std::fprintf(out, "mb\tbusy_ms\tlongest_stall_ms\tbusy_in_stall_ms\tbacklog_kb\n");
            for (std::size_t k = 0; k < mbs.size(); ++k)
                std::fprintf(out, "%zu\t%.2f\t%.2f\t%.2f\t%.1f\n", k + 1, mbs[k].cpuMs,
                             mbs[k].longestGapMs, mbs[k].longestGapBusyMs,
                             static_cast<double>(mbs[k].largestBacklog) / 1e3);
            std::fclose(out);
        }
    }

    std::size_t wrong = 0;
    for (std::size_t i = 0; i < std::min(shown.size(), tables.size()); ++i) {
        const long long expected = parts.newValue(tables[i]);
        if (shown[i] != QString::number(expected)) {
            if (++wrong <= 3)
                std::printf("  table %zu: the window shows %s, the capture gives %lld\n", i + 1,
                            qPrintable(shown[i]), expected);
        }
    }
    std::printf("  new value right after %zu of %zu tables\n", shown.size() - wrong, tables.size());
    Delays toSet;
    Delays toPainted;
    for (std::size_t i = 0; i < std::min(setAt.size(), tables.size()); ++i) {
        toSet.wallMs.push_back(ms(setAt[i] - written[i]));
        toSet.busyMs.push_back(setCpuMs[i] - writtenCpuMs[i]);
        if (i < paints.painted.size() && paints.painted[i] != Clock::time_point{}) {
            toPainted.wallMs.push_back(ms(paints.painted[i] - written[i]));
            toPainted.busyMs.push_back(paints.paintedCpuMs[i] - writtenCpuMs[i]);
        }
    }
    printDelayRows("line completing a table to the results set:", toSet);
    if (toPainted.wallMs.size() == toSet.wallMs.size())
        printDelayRows("line completing a table to the new value painted:", toPainted);
    else if (options.outputPage)
        std::printf("  the new value was painted after %zu of %zu tables only\n",
                    toPainted.wallMs.size(), toSet.wallMs.size());
    printDelayRows("the window's own work on each table (GUI thread time from the session's "
                   "signal to the results set):",
                   {tableCpuMs, {}});
    if (!errors.isEmpty())
        std::printf("  errors: %s\n", qPrintable(errors.join(QLatin1String("; "))));
    setErrorBoxHandler({});
    const bool ok = received == static_cast<qint64>(session.size()) && wrong == 0 &&
                    setAt.size() == tables.size() && errors.isEmpty();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: corvane-window-live-bench [--mb MB] [--rate MB_PER_S] "
                             "[--page input|output] [--series FILE]\n");
        return 2;
    }
    return run(options);
}
