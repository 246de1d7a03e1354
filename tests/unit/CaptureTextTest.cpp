#include "CaptureText.h"
#include "CaptureFile.h"
#include "InjectedLeaseCall.h"
#include "PathText.h"
#include "ScratchFile.h"
#include "SecondProcess.h"
#include "TestText.h"
#include "UserFacingError.h"
#include "WriterCheck.h"

#if defined(_WIN32)
#include <share.h>
#endif

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstring>
#include <fstream>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using corvane::CaptureText;

namespace {

struct LineCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class LineRules : public testing::TestWithParam<LineCase>
{
};

} // namespace

TEST_P(LineRules, SplitsAsCaptured)
{
    const LineCase& c = GetParam();
    const CaptureText text = CaptureText::fromBytes(c.bytes);
    EXPECT_EQ(linesOf(text), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, LineRules,
    testing::Values(LineCase{"empty", "", {}}, LineCase{"one_without_break", "abc", {"abc"}},
                    LineCase{"break_at_end_adds_nothing", "abc\r\n", {"abc"}},
                    LineCase{"crlf", "a\r\nb\r\nc", {"a", "b", "c"}},
                    LineCase{"lone_cr", "a\rb\r", {"a", "b"}},
                    LineCase{"lone_lf", "a\nb\n", {"a", "b"}},
                    LineCase{"mixed", "a\r\r\nb\n\rc", {"a", "", "b", "", "c"}},
                    LineCase{"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
                    LineCase{"empty_lines_kept", "\n\n", {"", ""}},
                    LineCase{"only_break", "\r\n", {""}},
                    LineCase{"leading_blanks_kept", "  a\n\tb", {"  a", "\tb"}},
                    LineCase{"nul_is_ordinary",
                             std::string("a\0b\nc\0", 6),
                             {std::string("a\0b", 3), std::string("c\0", 2)}},
                    LineCase{"eight_bit_kept", "\xe9t\xe9\r\n\xa0x", {"\xe9t\xe9", "\xa0x"}},
                    LineCase{"break_on_word_edges",
                             "1234567\n12345678\r\n123456789abcdefg\rz",
                             {"1234567", "12345678", "123456789abcdefg", "z"}}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(CaptureText, LongestLineIgnoresBreaks)
{
    EXPECT_EQ(CaptureText::fromBytes("ab\r\nabcdef\r\nabc").longestLineLength(), 6u);
    EXPECT_EQ(CaptureText::fromBytes("abc").longestLineLength(), 3u);
    EXPECT_EQ(CaptureText::fromBytes("").longestLineLength(), 0u);
}

TEST(CaptureText, ReadsFileWhole)
{
    const CaptureText text = CaptureText::fromFile(CORVANE_FIXTURES "/basic.log");
    ASSERT_EQ(text.lineCount(), 9u);
    EXPECT_EQ(text.line(2), "Optical Offset (to slot 1) 120");
    EXPECT_EQ(text.line(8), "> ");
}

TEST(CaptureText, UnopenableFileSaysSo)
{
    for (const std::string& path :
         {std::string(CORVANE_FIXTURES "/missing.log"), std::string(CORVANE_FIXTURES)}) {
        try {
            CaptureText::fromFile(path);
            FAIL() << "no error for " << path;
        } catch (const corvane::UserFacingError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
    // An empty name is shown as "", so the message does not look cut short.
    try {
        CaptureText::fromFile("");
        ADD_FAILURE() << "no error for an empty name";
    } catch (const corvane::UserFacingError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"\"");
    }
}

#if !defined(_WIN32)
// A FIFO or a serial device picked by mistake must not block the read for good.
TEST(CaptureText, OnlyRegularFilesAreRead)
{
    const std::string fifo = testing::TempDir() + "corvane-capture-fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The files of /proc and /sys are regular files that claim no size (or one page) whatever
    // they hold: refused by their file system, not read as an empty capture.
    for (const std::string& path :
         {fifo, std::string("/dev/zero"), std::string("/proc/version"),
          std::string("/proc/self/status"), std::string("/sys/kernel/address_bits")}) {
        if (!std::filesystem::exists(path))
            continue; // a /sys without that file
        try {
            CaptureText::fromFile(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const corvane::UserFacingError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
    std::remove(fifo.c_str());
}
#endif

// A capture the terminal program still writes cannot be opened: Windows denies writing by
// others while the capture is read; Linux asks the kernel whether anyone holds it open for
// writing (this process, here).
TEST(CaptureText, CaptureStillBeingWritten)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "corvane-capture-being-written.log";
#if defined(_WIN32)
    std::FILE* writer = _wfsopen(path.c_str(), L"wb", _SH_DENYNO);
#else
    std::FILE* writer = std::fopen(path.c_str(), "wb");
#endif
    ASSERT_NE(writer, nullptr);
    std::fputs("waf#\r\n 1 1\r\n", writer);
    std::fflush(writer);
    try {
        CaptureText::fromFile(path);
        ADD_FAILURE() << "read while being written";
    } catch (const corvane::CaptureBeingWritten& e) {
        EXPECT_EQ(e.message(), "Cannot open file " + corvane::pathText(path));
    }
    std::fclose(writer);
    EXPECT_EQ(CaptureText::fromFile(path).lineCount(), 2u);
    std::filesystem::remove(path);
}

#if defined(__linux__)
namespace {

// A capture file of its own for one test, removed at its end.
class ScratchCapture : public ScratchFile
{
public:
    explicit ScratchCapture(const std::string& bytes)
        : ScratchFile(namedAfterTest("corvane-capture-"), bytes)
    {
    }
};

const std::string cutCapture =
    "x\r\nwaf#\r\n 1 1 0 1100 0 0 1103 0 25.1 ok\r\nOptical Offset (to slot 1) 1";

} // namespace

// The terminal program as a process of its own, holding the capture open for writing.
TEST(CaptureText, AnotherProcessWritingTheCapture)
{
    const ScratchCapture capture(cutCapture);
    {
        const SecondProcess writer(capture.path().string(), O_WRONLY | O_APPEND);
        ASSERT_EQ(writer.openError(), 0);
        EXPECT_THROW(CaptureText::fromFile(capture.path()), corvane::CaptureBeingWritten);
    }
    EXPECT_EQ(CaptureText::fromFile(capture.path()).lineCount(), 4u);
}

// Where the lease cannot tell (another owner's file, leases off), the size and modification
// time before and after the read decide; they are compared after a granted lease too, for a
// writer that opens the file the moment the lease is released.
TEST(CaptureText, WritesDuringTheReadWithoutALease)
{
    struct Case
    {
        int leaseError; // 0: the lease is granted
        bool writeDuringRead;
        bool refused;
    };
    const Case cases[] = {
        {EACCES, false, false}, {EACCES, true, true}, {EINVAL, false, false},
        {EINVAL, true, true},   {0, true, true},      {0, false, false},
    };
    for (const Case& c : cases) {
        const ScratchCapture capture(cutCapture);
        const InjectedLeaseCall injected([&](int, int type) {
            if (type == F_UNLCK)
                return 0;
            // The lease is asked for between the first look at the file and the read.
            if (c.writeDuringRead)
                capture.append("2\r\n");
            errno = c.leaseError;
            return c.leaseError == 0 ? 0 : -1;
        });
        const std::string name = "lease error " + std::to_string(c.leaseError) +
                                 (c.writeDuringRead ? ", written" : ", untouched");
        if (c.refused)
            EXPECT_THROW(CaptureText::fromFile(capture.path()), corvane::CaptureBeingWritten)
                << name;
        else
            EXPECT_EQ(CaptureText::fromFile(capture.path()).lineCount(), 4u) << name;
    }
}

// A file of /proc that claims no size but never ends, opened in a child process with little
// address space and a time limit: it is refused at once, nothing of it read.
TEST(CaptureText, ReadsNoMoreThanTheFileSays)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit space{std::size_t{1} << 30, std::size_t{1} << 30};
        setrlimit(RLIMIT_AS, &space);
        alarm(20);
        int status = 3;
        try {
            CaptureText::fromFile("/proc/self/pagemap");
            status = 1;
        } catch (const corvane::UserFacingError& e) {
            status = e.message() == "Cannot open file /proc/self/pagemap" ? 0 : 2;
        } catch (...) {
            status = 4;
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A capture under another program's write lease is not waited for.
TEST(CaptureText, OpensWithoutWaiting)
{
    const ScratchCapture capture(cutCapture);
    const SecondProcess holder(capture.path().string(), O_RDWR, true);
    if (holder.openError() != 0)
        GTEST_SKIP() << "no write lease here: " << std::strerror(holder.openError());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(CaptureText::fromFile(capture.path()), corvane::UserFacingError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
#endif

namespace {

struct SearchCase
{
    const char* name;
    std::string bytes;
    std::string text;
    std::optional<std::size_t> line;
};

class LastLineContaining : public testing::TestWithParam<SearchCase>
{
};

} // namespace

TEST_P(LastLineContaining, FindsTheLastLine)
{
    const SearchCase& c = GetParam();
    const CaptureText text = CaptureText::fromBytes(c.bytes);
    EXPECT_EQ(text.lastLineContaining(c.text), c.line);
    EXPECT_EQ(lastLineByLines(text, c.text), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, LastLineContaining,
    testing::Values(SearchCase{"none", "a\r\nb\r\n", "waf#", std::nullopt},
                    SearchCase{"empty_capture", "", "waf#", std::nullopt},
                    SearchCase{"first_line", "waf#\r\nb\r\nc", "waf#", 0},
                    SearchCase{"last_of_several", "waf#\r\nwaf# x\r\nc\r\n", "waf#", 1},
                    SearchCase{"last_line_without_break", "a\r\nx waf#", "waf#", 1},
                    SearchCase{"right_before_a_break", "a\rbwaf#\r\n\r\n", "waf#", 1},
                    SearchCase{"case_sensitive", "Optical\noptical\n", "Optical", 0},
                    SearchCase{"not_across_a_break", "wa\r\nf#\r\n", "waf#", std::nullopt},
                    SearchCase{"after_nul", std::string("a\0waf#\nb", 8), "waf#", 0},
                    SearchCase{"after_empty_lines", "\n\n\nOptical\n\n", "Optical", 3},
                    SearchCase{"text_with_a_break_is_in_no_line", "a\r\nb", "a\r\nb",
                               std::nullopt}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// The search runs backward through the bytes a window (1 MiB) at a time: a mark lying across
// a window's edge, or anywhere in a large capture, is found all the same.
TEST(CaptureText, LastLineContainingAcrossSearchWindows)
{
    constexpr std::size_t mib = std::size_t{1} << 20;
    std::string base;
    while (base.size() < 3 * mib)
        base += "[00000001.000] MOT X axis: target 1 actual 2 err 0\r\n";
    for (const std::size_t edge : {base.size() - mib, base.size() - 2 * mib + 3}) {
        for (std::size_t shift = 0; shift < 12; ++shift) {
            std::string bytes = base;
            bytes.replace(edge - 6 + shift, 4, "waf#");
            const CaptureText text = CaptureText::fromBytes(bytes);
            const auto expected = lastLineByLines(text, "waf#");
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(text.lastLineContaining("waf#"), expected) << edge << " " << shift;
        }
    }
    EXPECT_EQ(CaptureText::fromBytes(base).lastLineContaining("waf#"), std::nullopt);
}

TEST(CaptureText, LineAtMapsEveryByteToItsLine)
{
    const std::string bytes = "ab\r\n\r\ncd\re\n\nf";
    const CaptureText text = CaptureText::fromBytes(bytes);
    const std::vector<std::size_t> expected = {0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 5};
    ASSERT_EQ(expected.size(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(text.lineAt(i), expected[i]) << "byte " << i;
}
