// The capture on screen is the file's own pages while a read lease keeps writers out (Linux).
// A terminal program that starts writing the file while the window shows it waits until the
// window has made the capture private; then it truncates, appends to, rewrites or replaces
// the file, and the window goes on showing what it read: the same numbers, the same lines,
// painted, with the bar saying that the file changed. A capture of another account, which no
// lease is granted on, is read, and the numbers say that its writers could not be checked.
#include "RecordKeys.h"
#include "WindowHarness.h"

#include "CaptureHasher.h"
#include "CaptureText.h"
#include "CaptureView.h"
#include "MessageArea.h"
#include "SignalHandlers.h"
#include "WriterCheck.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace corvane::ui;

namespace {

#ifndef Q_OS_WIN // nothing is mapped on Windows: the tests skip there

constexpr int processMs = 20000; // the writer waits for the window's answer to its open
constexpr int watchMs = 5000;    // the once-a-second check, with room for a busy machine

QStringList shownNumbers(TfrmCorvaneMain& w)
{
    QStringList numbers;
    for (const char* label :
         {"lblOptOffset", "lblAvgDelta", "lblAvgDeltaHex", "lblThru", "lblThruHex"})
        numbers << part<QLabel>(w, label)->text();
    const QAbstractItemModel* grid = part<QTableView>(w, "grdResults")->model();
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            numbers << grid->index(row, column).data().toString();
    return numbers;
}

std::vector<QByteArray> captureLines(TfrmCorvaneMain& w)
{
    std::vector<QByteArray> lines;
    const auto text = w.captureLines();
    for (std::size_t i = 0; i < text->lineCount(); ++i)
        lines.emplace_back(text->line(i).data(), static_cast<qsizetype>(text->line(i).size()));
    return lines;
}

// The part of two pictures of the view that both cover (the bar above the pages takes room).
bool samePicture(const QImage& a, const QImage& b)
{
    const QRect common(0, 0, std::min(a.width(), b.width()), std::min(a.height(), b.height()));
    return !common.isEmpty() && a.copy(common) == b.copy(common);
}

// A capture with chatter over several pages and basic.log's table near the end, as a long
// capture has it.
QByteArray longCapture()
{
    return WindowHarness::chatter(2000) + WindowHarness::fixtureBytes("basic.log") + "A14 idle\r\n";
}

// More than a megabyte of chatter without a mapping header, then `tail`: the search for the
// header reads the whole file and finds none.
bool writeCaptureWithoutHeader(const QString& path, const QByteArray& tail)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < (1 << 21); ++i)
        bytes += "A14 idle " + QByteArray::number(i) + "\r\n";
    bytes += tail;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the window shows after opening `path`: the errors, the numbers and the grid, and the
// number of lines on the Input page.
struct Shown
{
    QStringList errors;
    QStringList numbers;
    qint64 viewLines = 0;
};

Shown openAndLook(const QString& path)
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(path);
    return {h.takeErrors(), shownNumbers(w), part<CaptureView>(w, "mmoOrig")->lineCount()};
}

#endif

} // namespace

class MappedCaptureTest : public QObject
{
    Q_OBJECT

private slots:
    // As the program does at its start, here after Qt Test's crash handlers (which would
    // replace them): captures are mapped wherever a read lease allows.
    void initTestCase() { corvane::installCaptureSignalHandlers(); }

    void writerChangesTheShownCapture_data();
    void writerChangesTheShownCapture();
    void lostPagesAreSaid();
    void leaseGoneBeforeTheCopyIsSaid();
    void captureCutDuringOpenLogIsRefused();
    void captureWithoutHeaderLoadsAsRead_data();
    void captureWithoutHeaderLoadsAsRead();
    void captureOfAnotherAccountIsNoted();
};

void MappedCaptureTest::writerChangesTheShownCapture_data()
{
    QTest::addColumn<QString>("command"); // run by sh with the capture as $0
    QTest::addColumn<bool>("breaksLease");
    QTest::newRow("truncated") << QStringLiteral(": > \"$0\"") << true;
    QTest::newRow("appended") << QStringLiteral("echo x >> \"$0\"") << true;
    QTest::newRow("rewritten in place")
        << QStringLiteral("printf 'XXXXXXXXXXXXXXXX' | dd of=\"$0\" conv=notrunc 2>/dev/null")
        << true;
    QTest::newRow("replaced by rename")
        << QStringLiteral("echo new > \"$0.new\" && mv \"$0.new\" \"$0\"") << false;
}

void MappedCaptureTest::writerChangesTheShownCapture()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads the capture: nothing is mapped there");
#else
    QFETCH(QString, command);
    QFETCH(bool, breaksLease);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt({700, 500}));
    const QByteArray bytes = longCapture();
    const QString capture = h.openCapture(bytes);
    QVERIFY(!capture.isEmpty());
    QVERIFY(h.errors.isEmpty());
    if (!w.captureLines()->mapped())
        QSKIP("this file system or kernel grants no leases: the capture was read, not mapped");

    const QStringList numbers = shownNumbers(w);
    QCOMPARE(part<QLabel>(w, "lblThru")->text(), QStringLiteral("123"));
    const std::vector<QByteArray> lines = captureLines(w);
    auto* view = part<CaptureView>(w, "mmoOrig");
    const qint64 top = view->topLine();
    const QImage painted = view->viewport()->grab().toImage();

    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, capture});
    QVERIFY(writer.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(writer.state(), QProcess::NotRunning, processMs);
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    QFile changed(capture);
    QVERIFY(changed.open(QIODevice::ReadOnly));
    QVERIFY(changed.readAll() != bytes);

    QTRY_VERIFY_WITH_TIMEOUT(part<MessageArea>(w, "pnlMessage")
                                 ->text()
                                 .startsWith(QStringLiteral("The capture file has changed.")),
                             watchMs);
    QCOMPARE(w.captureLines()->mapped(), !breaksLease);
    QVERIFY(!w.captureLines()->damaged());
    QVERIFY(!w.captureLines()->mayHaveChanged()); // copied while the lease held the writer
    QCOMPARE(shownNumbers(w), numbers);
    QVERIFY(captureLines(w) == lines);
    QCOMPARE(view->topLine(), top);
    QVERIFY(samePicture(view->viewport()->grab().toImage(), painted));
    QVERIFY(h.errors.isEmpty());
#endif
}

// The lease ran out before the window let the file go (here: a lease the kernel never held),
// and a writer cut the file short: the lost lines show as zeros, the numbers stay, the window
// stays alive and says so.
void MappedCaptureTest::lostPagesAreSaid()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads the capture: nothing is mapped there");
#else
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt({700, 500}));
    corvane::setLeaseCallForTesting([](int, int) { return 0; });
    const QString capture = h.openCapture(longCapture());
    corvane::setLeaseCallForTesting({});
    QVERIFY(!capture.isEmpty());
    QVERIFY(h.errors.isEmpty());
    QVERIFY(w.captureLines()->mapped());
    const QStringList numbers = shownNumbers(w);

    QVERIFY(QFile::resize(capture, 0));
    auto* view = part<CaptureView>(w, "mmoOrig");
    QVERIFY(!view->grab().isNull()); // paints the lines it lost
    QTRY_VERIFY_WITH_TIMEOUT(
        part<MessageArea>(w, "pnlMessage")->text().contains(QStringLiteral("cut short")), watchMs);
    QVERIFY(w.captureLines()->damaged());
    const auto text = w.captureLines();
    QCOMPARE(QByteArray(text->line(text->lineCount() - 1).data(), 8), QByteArray(8, '\0'));
    QCOMPARE(shownNumbers(w), numbers);
    QVERIFY(!part<QPushButton>(w, "btnReload")->isHidden());
    QVERIFY(h.errors.isEmpty());
#endif
}

// The window answered a lease break only after the kernel had taken the lease back (here: the
// kernel's answer to giving it back is that it was gone), so a writer may have changed the
// capture before it was copied: the strip says so, the record gives no digest and says the
// capture changed while it was shown, and the numbers read before stay.
void MappedCaptureTest::leaseGoneBeforeTheCopyIsSaid()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads the capture: nothing is mapped there");
#else
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt({700, 500}));
    const QString capture = h.openCapture(longCapture());
    QVERIFY(!capture.isEmpty());
    QVERIFY(h.errors.isEmpty());
    if (!w.captureLines()->mapped())
        QSKIP("this file system or kernel grants no leases: the capture was read, not mapped");
    const QStringList numbers = shownNumbers(w);

    corvane::setLeaseCallForTesting([](int fd, int type) {
        const int result = fcntl(fd, F_SETLEASE, type);
        if (type != F_UNLCK)
            return result;
        errno = EAGAIN; // as for a lease no longer there
        return -1;
    });
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("printf 'Optical Offset (to slot 1) 999\r\n' | dd of=\"$0\" "
                                 "conv=notrunc 2>/dev/null"),
                  capture});
    QVERIFY(writer.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(writer.state(), QProcess::NotRunning, processMs);
    QCOMPARE(writer.exitCode(), 0);
    auto* strip = part<MessageArea>(w, "pnlMessage");
    QTRY_VERIFY_WITH_TIMEOUT(
        strip->text().contains(QStringLiteral("may have been changed while it was shown")),
        watchMs);
    corvane::setLeaseCallForTesting({});
    QVERIFY(!w.captureLines()->mapped());
    QVERIFY(w.captureLines()->mayHaveChanged());
    QVERIFY(!w.captureLines()->damaged());
    QCOMPARE(shownNumbers(w), numbers);
    QVERIFY(!part<QPushButton>(w, "btnReload")->isHidden());

    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(h, {record, RecordFormat::Text});
    QFile saved(record);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    QVERIFY2(text.contains(QStringLiteral("Capture SHA-256: ") + changedDigest + u'\n'),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("On disk: CHANGED while it was shown")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("(from this capture)\n")), qPrintable(text));
    QVERIFY(h.errors.isEmpty());
#endif
}

// A writer that cuts the capture short while Open Log maps and loads it (its lease ran out):
// "Cannot open file", as for a capture being written, and the capture shown before stays.
void MappedCaptureTest::captureCutDuringOpenLogIsRefused()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads the capture: nothing is mapped there");
#else
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("two_tables.log"));
    QVERIFY(h.errors.isEmpty());
    const QStringList numbers = shownNumbers(w);
    const auto shown = w.captureLines();

    const QString capture = h.capturePath();
    corvane::setLeaseCallForTesting([&](int, int type) {
        if (type != F_UNLCK)
            QFile::resize(capture, 4096);
        return 0;
    });
    const QString opened = h.openCapture(longCapture());
    corvane::setLeaseCallForTesting({});
    QCOMPARE(opened, capture);
    QCOMPARE(h.takeErrors(), QStringList{QStringLiteral("Cannot open file ") +
                                         QDir::toNativeSeparators(capture) + u'.'});
    QCOMPARE(shownNumbers(w), numbers);
    QCOMPARE(w.captureLines(), shown);
    QCOMPARE(w.captureFile(), QDir::toNativeSeparators(WindowHarness::fixture("two_tables.log")));
#endif
}

#ifdef Q_OS_LINUX
namespace {

// The part of captureOfAnotherAccountIsNoted run as user nobody: the capture at `path` in the
// window, then in a record.
void noteWritersUnchecked(const QString& path)
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(path);
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    QVERIFY(!part<QLabel>(w, "lblThru")->text().isEmpty());
    const QString note = QStringLiteral("The calculator could not check whether another program "
                                        "is still writing this capture (this user is not the "
                                        "file's owner).");
    auto* strip = w.findChild<MessageArea*>(QStringLiteral("pnlMessage"));
    QVERIFY(strip && !strip->isHidden());
    QCOMPARE(strip->messages(), QStringList{note});
    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(h, {record, RecordFormat::Text});
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    QVERIFY(recordText(record).split(u'\n').contains(QStringLiteral("Note: ") + note));
}

} // namespace
#endif

// A capture of another account, opened by user nobody (this test again, run as nobody: root,
// which the tests run as, is always granted the lease) while the owner's terminal program (this
// process) holds it open, idle: no lease, and the owner's open files cannot be looked at. The
// numbers are shown, and the strip and the record say that it could not be checked and why.
void MappedCaptureTest::captureOfAnotherAccountIsNoted()
{
#ifndef Q_OS_LINUX
    QSKIP("another account is played by nobody on Linux");
#else
    const QString asNobody = qEnvironmentVariable("CORVANE_CAPTURE_OF_ANOTHER_ACCOUNT");
    if (!asNobody.isEmpty()) {
        noteWritersUnchecked(asNobody);
        return;
    }
    if (geteuid() != 0)
        QSKIP("only root can run the window as another user");
    QTemporaryDir folder; // root's, which every account may enter
    QCOMPARE(chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const QString capture = folder.filePath(QStringLiteral("capture.log"));
    QVERIFY(QFile::copy(WindowHarness::fixture("basic.log"), capture));
    QFile terminal(capture);
    QVERIFY(terminal.open(QIODevice::WriteOnly | QIODevice::Append));
    QTemporaryDir shared; // nobody's temporary files
    QCOMPARE(chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);

    QProcess nobody;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_CAPTURE_OF_ANOTHER_ACCOUNT"), capture);
    environment.insert(QStringLiteral("TMPDIR"), shared.path());
    nobody.setProcessEnvironment(environment);
    nobody.start(QStringLiteral(CORVANE_AS_NOBODY),
                 {QCoreApplication::applicationFilePath(),
                  QStringLiteral("captureOfAnotherAccountIsNoted")});
    QVERIFY(nobody.waitForFinished(processMs * 3));
    QVERIFY2(nobody.exitStatus() == QProcess::NormalExit && nobody.exitCode() == 0,
             (nobody.readAllStandardOutput() + nobody.readAllStandardError()).constData());
#endif
}

void MappedCaptureTest::captureWithoutHeaderLoadsAsRead_data()
{
    QTest::addColumn<QByteArray>("tail"); // after the chatter
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("showsCapture"); // else the four lines of the no-data note
    QTest::newRow("optical line") << QByteArray("Optical Offset (to slot 1) 120\r\nA14 idle\r\n")
                                  << QStringList() << false;
    QTest::newRow("bad optical line")
        << QByteArray("Optical Offset (to slot 1)\r\nA14 idle\r\n")
        << QStringList{QStringLiteral(
               "No value follows ')' in the line with \"Optical\" (line %1)")}
        << true;
    QTest::newRow("nothing") << QByteArray("A14 idle") << QStringList() << false;
}

// A mapped capture without a mapping header, searched through reads of its file, shows what the
// same capture read into memory shows: the note or the capture, the cleared numbers, and for a
// bad "Optical" line the same line number.
void MappedCaptureTest::captureWithoutHeaderLoadsAsRead()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads the capture: nothing is mapped there");
#else
    QFETCH(QByteArray, tail);
    QFETCH(QStringList, errors);
    QFETCH(bool, showsCapture);
    QTemporaryDir folder;
    const QString capture = folder.filePath(QStringLiteral("capture.log"));
    QVERIFY(writeCaptureWithoutHeader(capture, tail));
    QFile file(capture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A bad "Optical" line is the line after the chatter.
    const qsizetype lineOfTail = bytes.left(bytes.size() - tail.size()).count('\n') + 1;
    for (QString& error : errors)
        error = error.arg(lineOfTail);
    const qint64 captureLines = bytes.count('\n') + (bytes.endsWith('\n') ? 0 : 1);

    if (!corvane::CaptureText::fromFile(capture.toStdString()).mapped())
        QSKIP("this file system or kernel grants no leases: the capture would be read, not mapped");
    const Shown mapped = openAndLook(capture);
    // As for a file of another user: the lease is refused and the capture read.
    corvane::setLeaseCallForTesting([](int, int) {
        errno = EACCES;
        return -1;
    });
    const bool readIsMapped = corvane::CaptureText::fromFile(capture.toStdString()).mapped();
    const Shown read = openAndLook(capture);
    corvane::setLeaseCallForTesting({});
    QVERIFY(!readIsMapped);

    QCOMPARE(mapped.errors, errors);
    QCOMPARE(read.errors, errors);
    QCOMPARE(mapped.numbers, read.numbers);
    QCOMPARE(mapped.viewLines, read.viewLines);
    QCOMPARE(mapped.viewLines, showsCapture ? captureLines : 4);
#endif
}

QTEST_MAIN(MappedCaptureTest)
#include "MappedCaptureTest.moc"
