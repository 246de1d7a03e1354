// A capture mapped under a read lease (Linux): the same text as a read one; a writer that
// opens the file waits until the text is private and the lease let go; pages a writer cuts
// away after the lease ran out read as zeros instead of ending the process.
#include "CaptureText.h"

#include "CaptureFile.h"
#include "FileMapping.h"
#include "InjectedLeaseCall.h"
#include "LeaseBreakNotice.h"
#include "LineBreaks.h"
#include "PathText.h"
#include "Report.h"
#include "ScratchFile.h"
#include "SparseCaptureText.h"
#include "TestText.h"
#include "WriterCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using corvane::CaptureText;

namespace {

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A capture of its own for one test: a mapping table between chatter, over several pages, so
// that a file cut short loses whole mapped pages. A writer may leave a "<path>.new" beside it.
class ScratchCapture : public ScratchFile
{
public:
    ScratchCapture() : ScratchFile(namedAfterTest("corvane-mapping-"), bytes())
    {
        std::filesystem::remove(path().string() + ".new");
    }
    ~ScratchCapture() { std::filesystem::remove(path().string() + ".new"); }
    ScratchCapture(const ScratchCapture&) = delete;
    ScratchCapture& operator=(const ScratchCapture&) = delete;

    // What the file holds until a writer changes it.
    static const std::string& bytes()
    {
        static const std::string bytes = [] {
            std::string chatter;
            for (int i = 0; i < 2000; ++i)
                chatter += "A14 idle " + std::to_string(i) + "\r\n";
            return chatter +
                   "waf#  slot#     min     mid    max    low    mid    high    thickness   "
                   "status\r\n 1 1 0 1100 0 0 1103 0 25.1 ok\r\n 2 2 0 2100 0 0 2098 0 25.0 "
                   "ok\r\nOptical Offset (to slot 1) 120\r\n";
        }();
        return bytes;
    }
};

constexpr const char* noLeases = "this file system or kernel grants no leases: nothing is mapped";

// A lease that is granted without the kernel's: nothing holds a writer back, as after a lease
// that ran out.
corvane::SetLeaseCall grantedLease()
{
    return [](int, int) { return 0; };
}

bool leasesGranted(const std::filesystem::path& path)
{
    return corvane::writerStateOf(path) != corvane::WriterState::Unknown;
}

// Waits up to `ms` for `fd` to become readable.
bool readableWithin(int fd, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR) // a lease-break signal interrupts the wait
            return ready == 1;
    }
}

} // namespace

// Every fixture reads the same through the mapping as from the bytes themselves.
TEST(FileMapping, MappedTextIsTheReadText)
{
    if (!leasesGranted(CORVANE_FIXTURES "/basic.log"))
        GTEST_SKIP() << noLeases;
    int mapped = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_FIXTURES)) {
        const std::string bytes = fileBytes(entry.path());
        const CaptureText text = CaptureText::fromFile(entry.path());
        const CaptureText expected = CaptureText::fromBytes(bytes);
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(text.mapped(), !bytes.empty()) << name;
        mapped += text.mapped() ? 1 : 0;
        EXPECT_EQ(text.bytes(), bytes) << name;
        EXPECT_EQ(linesOf(text), linesOf(expected)) << name;
        EXPECT_EQ(text.longestLineLength(), expected.longestLineLength()) << name;
        EXPECT_FALSE(text.damaged()) << name;
        EXPECT_NO_THROW(text.confirmUnchanged()) << name;
    }
    EXPECT_GT(mapped, 10);
}

namespace {

struct WriterCase
{
    const char* name;
    const char* command; // run by sh with the capture as $0
    bool breaksLease;    // opens the capture itself for writing
};

class WriterWhileMapped : public testing::TestWithParam<WriterCase>
{
};

} // namespace

// The terminal program starts a new capture into the same file while the text is mapped: its
// open waits until the program has made the text private and let the lease go; then it
// changes the file, and the text stays exactly as it was read.
TEST_P(WriterWhileMapped, WriterWaitsAndTheTextStays)
{
    const WriterCase& c = GetParam();
    const ScratchCapture capture;
    if (!leasesGranted(capture.path()))
        GTEST_SKIP() << noLeases;
    const int notices = corvane::leaseBreakNotifier();
    ASSERT_GE(notices, 0);
    corvane::drainLeaseBreakNotices(notices);

    const CaptureText text = CaptureText::fromFile(capture.path());
    ASSERT_TRUE(text.mapped()) << "the lease is taken with this program's own notice handler";
    const std::vector<std::string> lines = linesOf(text);

    int done[2];
    ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
    // The command as another program, which says on the pipe when it has finished.
    const std::string script = std::string(c.command) + "; status=$?; echo >&9; exit $status";
    const std::string path = capture.path().string();
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(done[0]);
        dup2(done[1], 9); // open across the exec
        execl("/bin/sh", "sh", "-c", script.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(done[1]);

    if (c.breaksLease) {
        // The break is announced; the writer is still held at its open.
        ASSERT_TRUE(readableWithin(notices, 20000)) << "no lease-break notice";
        EXPECT_FALSE(readableWithin(done[0], 300)) << "the writer went on under the lease";
        corvane::drainLeaseBreakNotices(notices);
        EXPECT_EQ(corvane::FileMapping::releaseBrokenLeases(), 1u);
        EXPECT_FALSE(text.mapped());
    }
    EXPECT_TRUE(readableWithin(done[0], 20000)) << "the writer did not finish";
    ::close(done[0]);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    ASSERT_NE(fileBytes(capture.path()), capture.bytes()) << "the file did not change";

    EXPECT_EQ(text.bytes(), capture.bytes());
    EXPECT_EQ(linesOf(text), lines);
    EXPECT_FALSE(text.damaged());
    // The text was made private before the writer could change anything: it is the file as
    // it was opened.
    EXPECT_NO_THROW(text.confirmUnchanged());
    EXPECT_EQ(corvane::FileMapping::releaseBrokenLeases(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriterWhileMapped,
    testing::Values(
        WriterCase{"truncated", ": > \"$0\"", true},
        WriterCase{"appended", "echo more >> \"$0\"", true},
        WriterCase{"rewritten in place",
                   "printf 'XXXXXXXXXXXXXXXX' | dd of=\"$0\" conv=notrunc 2>/dev/null", true},
        WriterCase{"replaced by rename", "echo new > \"$0.new\" && mv \"$0.new\" \"$0\"", false}),
    [](const testing::TestParamInfo<WriterCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

namespace {

struct CutCase
{
    const char* name;
    long long keep; // bytes the file keeps; a negative count is taken from its end
    bool makePrivateAfter;
    bool damaged; // whole mapped pages were lost
};

class CutWhileMapped : public testing::TestWithParam<CutCase>
{
};

} // namespace

// The lease ran out (here: a lease the kernel never held) and a writer cut the file short:
// touching the lost pages reads zeros instead of ending the process, the text says it is
// damaged, and it is refused as a capture being written.
TEST_P(CutWhileMapped, LostPagesReadAsZeros)
{
    const CutCase& c = GetParam();
    const ScratchCapture capture;
    ASSERT_EQ(sysconf(_SC_PAGESIZE), 4096);
    ASSERT_GT(capture.bytes().size(), 3u * 4096u);
    ASSERT_NE(capture.bytes().size() % 4096u, 10u) << "the last page would be lost whole";
    const auto size = static_cast<long long>(capture.bytes().size());
    const auto keep = static_cast<std::size_t>(c.keep < 0 ? size + c.keep : c.keep);
    std::optional<CaptureText> text;
    {
        const InjectedLeaseCall injected(grantedLease());
        text.emplace(CaptureText::fromFile(capture.path()));
    }
    ASSERT_TRUE(text->mapped());

    std::filesystem::resize_file(capture.path(), keep);
    if (c.makePrivateAfter)
        text->makePrivate();
    const std::string_view bytes = text->bytes();
    ASSERT_EQ(bytes.size(), capture.bytes().size());
    EXPECT_EQ(bytes.substr(0, keep), std::string_view(capture.bytes()).substr(0, keep));
    EXPECT_EQ(bytes.substr(keep), std::string(bytes.size() - keep, '\0'));
    EXPECT_EQ(text->damaged(), c.damaged);
    try {
        text->confirmUnchanged();
        ADD_FAILURE() << "a capture cut short was taken as unchanged";
    } catch (const corvane::CaptureBeingWritten& e) {
        EXPECT_EQ(e.message(), "Cannot open file " + corvane::pathText(capture.path()));
    }
    // Private or not, the text stays readable.
    text->makePrivate();
    EXPECT_FALSE(text->mapped());
    EXPECT_EQ(text->bytes().substr(0, keep), std::string_view(capture.bytes()).substr(0, keep));
    EXPECT_EQ(text->damaged(), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutWhileMapped,
                         testing::Values(CutCase{"emptied", 0, false, true},
                                         CutCase{"one page kept", 4096, false, true},
                                         CutCase{"one page kept then private", 4096, true, true},
                                         CutCase{"cut mid page", 5000, false, true},
                                         // Only the last page's end: zeros, but no page lost.
                                         CutCase{"last page shortened", -10, false, false}),
                         [](const testing::TestParamInfo<CutCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// The guard handles only its own mappings: any other SIGBUS ends the process as before, by
// the signal's default action or, in a sanitizer build, through the sanitizer's own handler.
TEST(FileMappingDeathTest, OtherBusErrorsStillEndTheProcess)
{
#if defined(__SANITIZE_ADDRESS__)
    const auto endedByTheBusError = [](int status) {
        return !(WIFEXITED(status) && (WEXITSTATUS(status) == 42 || WEXITSTATUS(status) == 43));
    };
#else
    const auto endedByTheBusError = testing::KilledBySignal(SIGBUS);
#endif
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const ScratchCapture capture;
    const InjectedLeaseCall injected(grantedLease());
    const CaptureText text = CaptureText::fromFile(capture.path()); // the guard is installed
    ASSERT_TRUE(text.mapped());
    const std::string other = capture.path().string() + ".new";
    EXPECT_EXIT(
        {
            std::ofstream(other, std::ios::binary) << capture.bytes();
            const int fd = ::open(other.c_str(), O_RDONLY);
            const auto* p = static_cast<const volatile char*>(
                mmap(nullptr, capture.bytes().size(), PROT_READ, MAP_PRIVATE, fd, 0));
            std::filesystem::resize_file(other, 0);
            const char lost = p[capture.bytes().size() - 1];
            _exit(lost == 0 ? 42 : 43); // the guard took a fault that was not its own
        },
        endedByTheBusError, "");
}

// A lease that was no longer there when the text was made private (the kernel had taken it
// back after the break time, and the writer may have gone on): the text may have changed, and
// the check after a load refuses it. One given back as usual leaves the text as read.
TEST(FileMapping, LeaseGoneWhenMadePrivateMayHaveChanged)
{
    const ScratchCapture capture;
    for (const bool gone : {false, true}) {
        const InjectedLeaseCall injected([gone](int, int type) {
            if (type != F_UNLCK || !gone)
                return 0;
            errno = EAGAIN; // the kernel's answer for a lease no longer there
            return -1;
        });
        const CaptureText text = CaptureText::fromFile(capture.path());
        ASSERT_TRUE(text.mapped());
        EXPECT_FALSE(text.mayHaveChanged());
        text.makePrivate();
        EXPECT_FALSE(text.mapped());
        EXPECT_EQ(text.mayHaveChanged(), gone);
        EXPECT_EQ(text.bytes(), capture.bytes());
        if (gone)
            EXPECT_THROW(text.confirmUnchanged(), corvane::CaptureBeingWritten);
        else
            EXPECT_NO_THROW(text.confirmUnchanged());
    }
}

namespace {

struct ReportCase
{
    const char* name;
    bool cut; // cut short, else appended to
};

class ReportWhileWritten : public testing::TestWithParam<ReportCase>
{
};

} // namespace

// A writer that changes the capture during the report's run (its lease ran out): the report
// says the capture is being written and prints no number.
TEST_P(ReportWhileWritten, FailsWithoutANumber)
{
    const ScratchCapture capture;
    const bool cut = GetParam().cut;
    const InjectedLeaseCall injected([&](int, int type) {
        if (type != F_UNLCK) {
            if (cut)
                std::filesystem::resize_file(capture.path(), 4096);
            else
                std::ofstream(capture.path(), std::ios::binary | std::ios::app) << " 3 3 0\r\n";
        }
        return 0;
    });
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(corvane::runReport("corvane-report", {capture.path().string()}, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Cannot open file " + capture.path().string() +
                             ".\nAnother program is writing this file: try again when the "
                             "capture has ended.\n");
}

INSTANTIATE_TEST_SUITE_P(Writers, ReportWhileWritten,
                         testing::Values(ReportCase{"cut", true}, ReportCase{"appended", false}),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// Line breaks placed around the edge between the pieces in which a mapped file's breaks are
// counted (1 MiB), in a capture of filler text.
struct EdgeCase
{
    const char* name;
    std::vector<std::pair<long, char>> breaks; // offset from the edge, byte
    std::size_t extra;                         // bytes after the edge
    std::size_t clear = 0; // no other break this close to the edge: one long line across it
};

class BreaksAtPieceEdge : public testing::TestWithParam<EdgeCase>
{
};

} // namespace

// The report counts a mapped capture's lines by reading its file a piece at a time: a CR LF
// split between two pieces is one break, a CR or LF alone on either side one each.
TEST_P(BreaksAtPieceEdge, CountedAsInTheBytes)
{
    constexpr std::size_t edge = std::size_t{1} << 20;
    const EdgeCase& c = GetParam();
    std::string bytes(edge + c.extra, 'x');
    for (std::size_t i = 64; i < bytes.size(); i += 97) {
        if (i + c.clear < edge || i >= edge + c.clear)
            bytes[i] = '\n';
    }
    for (const auto& [at, byte] : c.breaks)
        bytes[static_cast<std::size_t>(static_cast<long>(edge) + at)] = byte;
    const ScratchFile file(std::string("corvane-edge-") + c.name, bytes);
    if (!leasesGranted(file.path()))
        GTEST_SKIP() << noLeases;
    const corvane::CaptureBytes mapped = corvane::readCaptureFile(file.path());
    EXPECT_TRUE(mapped.mapped());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(mapped.countLineBreaks(), corvane::linebreaks::countLineBreaks(p, bytes.size()));
    const CaptureText inMemory = CaptureText::fromBytes(bytes);
    // The report's lines, read from the file through a window of a MiB that starts at the first
    // line: its edge is this one.
    EXPECT_EQ(linesOf(corvane::SparseCaptureText::fromFile(file.path())), linesOf(inMemory));
    // The window's index, built from the same pieces.
    const CaptureText viaFile = CaptureText::fromFile(file.path());
    EXPECT_EQ(linesOf(viaFile), linesOf(inMemory));
    EXPECT_EQ(viaFile.longestLineLength(), inMemory.longestLineLength());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BreaksAtPieceEdge,
    testing::Values(EdgeCase{"crlf_split", {{-1, '\r'}, {0, '\n'}}, 100},
                    EdgeCase{"lone_cr_before", {{-1, '\r'}, {0, 'x'}}, 100},
                    EdgeCase{"lone_lf_after", {{-1, 'x'}, {0, '\n'}}, 100},
                    EdgeCase{"cr_cr_lf_split", {{-2, '\r'}, {-1, '\r'}, {0, '\n'}}, 100},
                    EdgeCase{"crlf_before", {{-2, '\r'}, {-1, '\n'}, {0, 'x'}}, 100},
                    EdgeCase{"cr_ends_file", {{0, 'x'}, {1, '\r'}}, 2},
                    EdgeCase{"exactly_one_piece_ending_in_cr", {{-1, '\r'}}, 0},
                    EdgeCase{"long_line_ends_crlf_split", {{-1, '\r'}, {0, '\n'}}, 100, 3000},
                    EdgeCase{"long_line_ends_lone_cr", {{-1, '\r'}}, 100, 3000},
                    EdgeCase{"long_line_ends_lf_after_edge", {{0, '\n'}}, 100, 3000},
                    EdgeCase{"long_line_across_edge", {{40, '\n'}}, 100, 3000}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// The report looks for the last mapping header by reading a mapped file a window at a time
// from its end: a text split between two windows is found, one that is absent is not.
TEST(FileMapping, LastOccurrenceReadFromTheFile)
{
    constexpr std::size_t window = std::size_t{1} << 20;
    std::string bytes(window + 100, 'x');
    bytes.replace(98, 4, "waf#"); // across the edge of the last window (its first byte is 100)
    bytes.replace(window + 50, 2, "\r\n");
    const ScratchFile file("corvane-last-occurrence.log", bytes);
    if (!leasesGranted(file.path()))
        GTEST_SKIP() << noLeases;
    const corvane::CaptureBytes mapped = corvane::readCaptureFile(file.path());
    EXPECT_TRUE(mapped.mapped());
    EXPECT_EQ(mapped.lastOccurrence("waf#"), std::optional<std::size_t>(98));
    EXPECT_EQ(mapped.lastOccurrence("\r\n"), std::optional<std::size_t>(window + 50));
    EXPECT_EQ(mapped.lastOccurrence("Optical"), std::nullopt);
    const corvane::SparseCaptureText text = corvane::SparseCaptureText::fromFile(file.path());
    EXPECT_EQ(text.lastLineContaining("waf#"), std::optional<std::size_t>(0));
    EXPECT_EQ(text.lastLineContaining("xxx"), std::optional<std::size_t>(1));
}

// A mapped file is read a piece at a time: the pieces are its bytes in order, and a search
// that finds nothing counts the line ends it read, a CR LF across the edge of two windows once.
TEST(FileMapping, PiecesAndSearchCountReadFromTheFile)
{
    constexpr std::size_t window = std::size_t{1} << 20;
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < 2 * window + 500; ++i)
        bytes += "line " + std::to_string(i) + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\n" : "\r\n");
    // The first search window begins 1 MiB before the end, the next 1 MiB + 3 before that.
    for (const std::size_t edge : {bytes.size() - window, bytes.size() - 2 * window + 3})
        bytes.replace(edge - 1, 2, "\r\n");
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / "corvane-pieces.log";
    std::ofstream(path, std::ios::binary) << bytes;
    if (!leasesGranted(path)) {
        std::filesystem::remove(path);
        GTEST_SKIP() << "this file system or kernel grants no leases: nothing is mapped";
    }
    {
        const corvane::CaptureBytes mapped = corvane::readCaptureFile(path);
        EXPECT_TRUE(mapped.mapped());
        std::string joined;
        std::size_t pieces = 0;
        mapped.forEachPiece([&](std::string_view piece) {
            joined += piece;
            ++pieces;
        });
        EXPECT_EQ(joined, bytes);
        EXPECT_EQ(pieces, 3u);

        const std::size_t breaks = corvane::linebreaks::countLineBreaks(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EXPECT_EQ(mapped.countLineBreaks(), breaks);
        const std::string_view texts[] = {"waf#", "xxxx"};
        std::optional<std::size_t> counted;
        const auto found = mapped.lastOccurrences(texts, &counted);
        EXPECT_EQ(found, (std::vector<std::optional<std::size_t>>(2)));
        EXPECT_EQ(counted, std::optional<std::size_t>(breaks));
        // A search that ends early has not read every byte: no count.
        const std::string_view early[] = {"line"};
        EXPECT_TRUE(mapped.lastOccurrences(early, &counted).front().has_value());
        EXPECT_EQ(counted, std::nullopt);
    }
    std::filesystem::remove(path);
}

#endif
