// The live session under load: a pseudo-terminal delivers a prober session at 1 MB/s (a
// mapping table every 256 KB among chatter lines) to a SerialSession, which logs it and reads
// its tables. Measures the GUI thread's busy time per MB received and the delay from writing
// the line that completes a table to the table-changed signal, early and late in the session.
// Then the growing capture alone: the cost of each piece received, early and late in a
// session of an hour at 115200 baud (41 MB), which must not grow with the session; and the
// memory its lines take beyond the bytes, for 66-byte lines and for empty ones.
//
//     corvane-live-bench [seconds at 1 MB/s, default 20; 0: the capture alone]

#include "GrowingCaptureText.h"
#include "LiveCapture.h"
#include "PseudoTerminal.h"
#include "SerialSession.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace corvane;
using namespace corvane::live;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t megabyte = 1 << 20;
constexpr std::size_t tableEvery = 256 * 1024;

std::string chatterLine(std::size_t n)
{
    char line[96];
    std::snprintf(line, sizeof line, "t=%08zu axis Z pos %6zu vac ok lamp 4.9 V status idle\r\n", n,
                  (n * 7919) % 1000000);
    return line;
}

std::string tableRows()
{
    std::string rows =
        "waf#  slot#     min     mid    max    low    mid    high    thickness   status\r\n";
    for (int slot = 1; slot <= 25; ++slot) {
        char row[128];
        std::snprintf(row, sizeof row,
                      "  %2d    %2d    %5d   %5d  %5d  %5d  %5d  %5d     25.%d     ok\r\n", slot,
                      slot, slot * 1000 - 100, slot * 1000, slot * 1000 + 100, slot * 1000 - 80,
                      slot * 1000 + 20 + slot % 7, slot * 1000 + 120, slot % 10);
        rows += row;
    }
    return rows;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void printDelays(const char* what, std::vector<double> delays)
{
    if (delays.empty())
        return;
    std::sort(delays.begin(), delays.end());
    std::printf("  %-28s tables %3zu  median %7.2f ms  95%% %7.2f ms  max %7.2f ms\n", what,
                delays.size(), delays[delays.size() / 2], delays[delays.size() * 95 / 100],
                delays.back());
}

int portBench(int seconds)
{
    PseudoTerminal pty;
    QTemporaryDir logs;
    if (!pty.ready() || !logs.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    SerialSession session;
    std::vector<Clock::time_point> completed;
    QObject::connect(&session, &SerialSession::tableChanged, [&](const LiveUpdate& update) {
        if (update.change == TableChange::NewTable)
            completed.push_back(Clock::now());
    });
    if (!session.start({pty.slavePath()}, logs.path(), ReaderState{})) {
        std::fprintf(stderr, "%s\n", qPrintable(session.failure().message));
        return 1;
    }

    const std::size_t total = static_cast<std::size_t>(seconds) * megabyte;
    std::mutex lock;
    std::vector<Clock::time_point> written; // when each table's completing line was written
    std::atomic<bool> done{false};
    const std::string rows = tableRows();
    std::thread writer([&] {
        const Clock::time_point start = Clock::now();
        std::size_t sent = 0;
        std::size_t line = 0;
        std::size_t nextTable = tableEvery;
        std::string chunk;
        while (sent < total) {
            // 10 KB every 10 ms: 1 MB/s.
            chunk.clear();
            while (chunk.size() < 10 * 1024)
                chunk += chatterLine(line++);
            pty.write(QByteArray::fromStdString(chunk));
            sent += chunk.size();
            if (sent >= nextTable) {
                nextTable += tableEvery;
                pty.write(QByteArray::fromStdString(rows));
                sent += rows.size();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                {
                    const std::lock_guard<std::mutex> guard(lock);
                    written.push_back(Clock::now());
                }
                const std::string prompt = "> \r\n";
                pty.write(QByteArray::fromStdString(prompt));
                sent += prompt.size();
            }
            std::this_thread::sleep_until(start + std::chrono::microseconds(sent));
        }
        done = true;
    });

    QTimer finish;
    finish.setInterval(50);
    QObject::connect(&finish, &QTimer::timeout, [&] {
        if (done && session.bytesReceived() >= static_cast<qint64>(total))
            QCoreApplication::quit();
    });
    finish.start();
    const double cpuStart = threadCpuSeconds();
    const Clock::time_point wallStart = Clock::now();
    QCoreApplication::exec();
    const double cpu = threadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    writer.join();
    session.stop();

    const double mb = static_cast<double>(session.bytesReceived()) / megabyte;
    std::printf("Port: %.1f MB in %.1f s through a pseudo-terminal\n", mb, wall);
    std::printf("  GUI thread busy %.1f ms per MB received (%.1f%% of the time)\n", cpu * 1000 / mb,
                100 * cpu / wall);
    std::vector<double> delays;
    for (std::size_t i = 0; i < std::min(completed.size(), written.size()); ++i)
        delays.push_back(ms(completed[i] - written[i]));
    if (completed.size() != written.size())
        std::printf("  tables written %zu, completed %zu\n", written.size(), completed.size());
    const std::size_t tenth = std::max<std::size_t>(1, delays.size() / 10);
    printDelays("first tenth of the session", {delays.begin(), delays.begin() + tenth});
    printDelays("last tenth of the session", {delays.end() - tenth, delays.end()});
    printDelays("all", delays);
    return 0;
}

// The capture alone: 41 MB in 4 KB pieces, each timed by the thread's processor time.
void captureBench()
{
    const std::size_t total = 41 * megabyte;
    const std::size_t piece = 4096;
    std::string session;
    session.reserve(total + megabyte);
    const std::string rows = tableRows();
    for (std::size_t line = 0; session.size() < total; ++line) {
        session += chatterLine(line);
        if (line % 4000 == 3999)
            session += rows + "> \r\n";
    }
    LiveCapture capture(ReaderState{});
    std::vector<double> perPiece;
    int tables = 0;
    const Clock::time_point start = Clock::now();
    for (std::size_t at = 0; at < session.size(); at += piece) {
        // The thread's own time: the machine may be busy with other work.
        const double t = threadCpuSeconds();
        const LiveUpdate update = capture.receive(std::string_view(session).substr(at, piece));
        perPiece.push_back((threadCpuSeconds() - t) * 1000);
        tables += update.change == TableChange::NewTable;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Four MB at the start and at the end, in processor time: a cost that grew with the
    // session would show here.
    const std::size_t span = 4 * megabyte / piece;
    auto msPerMb = [&](std::size_t first) {
        double sum = 0;
        for (std::size_t i = first; i < first + span; ++i)
            sum += perPiece[i];
        return sum / 4;
    };
    std::printf("Capture alone: %.1f MB in 4 KB pieces, %d tables, %.1f ms per MB (wall clock)\n",
                static_cast<double>(session.size()) / megabyte, tables,
                seconds * 1000 / (static_cast<double>(session.size()) / megabyte));
    std::printf("  first 4 MB: %.1f ms per MB; last 4 MB: %.1f ms per MB; slowest piece %.2f ms\n",
                msPerMb(0), msPerMb(perPiece.size() - span),
                *std::max_element(perPiece.begin(), perPiece.end()));
}

// Heap in use, in bytes: small blocks and those the allocator maps on their own.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A session of `line` over and over (41 MB) received in 4 KB pieces, which split lines and
// CR LF pairs anywhere: the heap the growing capture takes beyond the blocks of its bytes.
void memoryOf(const char* what, std::string_view line)
{
    const std::size_t total = 41 * megabyte;
    std::string session;
    session.reserve(total + line.size());
    while (session.size() < total)
        session += line;
    const std::size_t before = heapInUse();
    GrowingCaptureText text;
    for (std::size_t at = 0; at < session.size(); at += 4096)
        text.append(std::string_view(session).substr(at, 4096));
    const std::size_t lines = text.lineCount();
    const double beyond = static_cast<double>(heapInUse() - before - text.blockBytes());
    std::printf("  %-18s %9zu lines: %5.2f bytes a line beyond the bytes (%.1f MiB)\n", what, lines,
                beyond / static_cast<double>(lines), beyond / megabyte);
}

void memoryBench()
{
    std::printf("Memory of the growing capture, 41 MB in 4 KB pieces:\n");
    memoryOf("66-byte lines", std::string(64, 'x') + "\r\n");
    memoryOf("empty lines", "\r\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The capture first, on fresh memory, so that both of its ends pay the same for it.
    captureBench();
    memoryBench();
    const int seconds = argc > 1 ? std::max(0, std::atoi(argv[1])) : 20;
    return seconds > 0 ? portBench(seconds) : 0;
}
