// The capture mapped under its read lease (Linux): how long making it private takes, and the
// window's memory when a large capture is opened twice. Prints "key value" pairs.
//
//   corvane-mapping-bench private FILE [RUNS]   map FILE, make it private; RUNS times
//   corvane-mapping-bench twice FILE [OTHER]    Open Log of FILE, then of OTHER (or FILE
//                                               again), in the real window offscreen
#include "CaptureText.h"
#include "CorvaneMain.h"
#include "Data.h"
#include "SignalHandlers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace corvane::ui;

namespace {

// A line of /proc/self/status in KiB (VmHWM, VmRSS, RssAnon, RssFile); 0 elsewhere.
long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return 0;
}

double millis(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

int runPrivate(const QString& path, int runs)
{
    std::vector<double> mapMs;
    std::vector<double> privateMs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const corvane::CaptureText text =
            corvane::CaptureText::fromFile(path.toLocal8Bit().toStdString());
        mapMs.push_back(millis(timer));
        if (!text.mapped()) {
            std::fprintf(stderr, "the capture was read, not mapped (no lease here)\n");
            return 1;
        }
        const long anonBefore = statusKiB("RssAnon");
        timer.restart();
        text.makePrivate();
        privateMs.push_back(millis(timer));
        std::printf("run %d bytes %zu open_ms %.1f make_private_ms %.1f anon_before_kib %ld "
                    "anon_after_kib %ld\n",
                    i + 1, text.bytes().size(), mapMs.back(), privateMs.back(), anonBefore,
                    statusKiB("RssAnon"));
    }
    std::sort(privateMs.begin(), privateMs.end());
    std::printf("make_private_median_ms %.1f\n", privateMs[privateMs.size() / 2]);
    return 0;
}

// Lets the window settle, and the capture's hash (which starts a second after a load) run.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

int runTwice(const QString& first, const QString& second)
{
    QTemporaryDir folder;
    corvane::TdtmData data;
    TfrmCorvaneMain window(data, folder.path());
    QString choice = first;
    window.setFileChooser([&](QWidget*, const QString&) { return choice; });
    window.show();
    settle(200);
    const long emptyPeak = statusKiB("VmHWM");
    std::printf("empty_peak_kib %ld\n", emptyPeak);
    for (const QString& path : {first, second}) {
        choice = path;
        QElapsedTimer timer;
        timer.start();
        window.findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
        const double openMs = millis(timer);
        const long anonAfterOpen = statusKiB("RssAnon");
        settle(4000); // the hash runs through the capture
        std::printf("open_ms %.1f mapped %d anon_after_open_kib %ld anon_settled_kib %ld "
                    "file_settled_kib %ld peak_kib %ld\n",
                    openMs, window.captureLines()->mapped() ? 1 : 0, anonAfterOpen,
                    statusKiB("RssAnon"), statusKiB("RssFile"), statusKiB("VmHWM"));
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    corvane::installCaptureSignalHandlers(); // as the program does: captures are mapped
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("private") && args.size() >= 3)
        return runPrivate(args[2], args.size() > 3 ? args[3].toInt() : 3);
    if (mode == QLatin1String("twice") && args.size() >= 3)
        return runTwice(args[2], args.value(3, args[2]));
    std::fprintf(stderr, "usage: corvane-mapping-bench private FILE [RUNS] | twice FILE [OTHER]\n");
    return 2;
}
