// The report lets the capture go (its read lease and its mapping) once the results are
// computed and checked, before it prints a byte: a terminal program that opens the capture for
// writing then waits only for the report's reading, never for whoever reads its output.
#include "Report.h"

#include "InjectedLeaseCall.h"
#include "ScratchFile.h"
#include "SecondProcess.h"
#include "WriterCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)

#include <fcntl.h>

namespace {

// An output stream that runs `check` once, when the first byte reaches it.
class CheckedOnFirstByte : public std::streambuf
{
public:
    explicit CheckedOnFirstByte(std::function<void()> check) : m_check(std::move(check)) {}
    std::string text;

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            firstByte();
            text += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n > 0)
            firstByte();
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    void firstByte()
    {
        if (m_check)
            std::exchange(m_check, {})();
    }
    std::function<void()> m_check;
};

// Whether this process maps the file at `path` (its line in /proc/self/maps).
bool mapsFile(const std::filesystem::path& path)
{
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    return text.find(std::filesystem::canonical(path).string()) != std::string::npos;
}

std::string capture(bool optical)
{
    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += "A14 idle " + std::to_string(i) + "\r\n";
    bytes += "waf#  slot#     min     mid    max    low    mid    high    thickness   status\r\n";
    for (int slot = 1; slot <= 25; ++slot)
        bytes += " 1 " + std::to_string(slot) + " 0 " + std::to_string(slot * 1000) + " 0 0 " +
                 std::to_string(slot * 1000 + 3) + " 0 25.0 ok\r\n";
    if (optical)
        bytes += "Optical Offset (to slot 1) 120\r\n";
    return bytes;
}

struct PrintCase
{
    const char* name;
    std::vector<std::string> options;
    bool optical; // without an "Optical" line a warning is printed first, on stderr
};

class ReportLetsTheCaptureGo : public testing::TestWithParam<PrintCase>
{
};

} // namespace

TEST_P(ReportLetsTheCaptureGo, BeforePrintingAnything)
{
    const PrintCase& c = GetParam();
    const ScratchFile file(ScratchFile::namedAfterTest("corvane-report-lease-"),
                           capture(c.optical));
    if (corvane::writerStateOf(file.path()) == corvane::WriterState::Unknown)
        GTEST_SKIP() << "this file system or kernel grants no leases: nothing is mapped";
    // The kernel's own lease call, counted: what the report takes and gives back.
    int taken = 0;
    int given = 0;
    const InjectedLeaseCall counted([&](int fd, int type) {
        const int result = fcntl(fd, F_SETLEASE, type);
        if (result == 0)
            ++(type == F_UNLCK ? given : taken);
        return result;
    });

    bool checked = false;
    const auto check = [&] {
        checked = true;
        EXPECT_GT(taken, 0) << "the report took no lease";
        EXPECT_EQ(taken, given) << "a lease is still held";
        EXPECT_FALSE(mapsFile(file.path())) << "the capture is still mapped";
        // A terminal program opening the capture for writing goes on at once: with
        // O_NONBLOCK an open that a lease would hold fails with EWOULDBLOCK instead.
        const SecondProcess writer(file.path().string(), O_WRONLY | O_NONBLOCK);
        EXPECT_EQ(writer.openError(), 0) << "a writer would wait on the report";
    };
    CheckedOnFirstByte outBuffer(check);
    CheckedOnFirstByte errBuffer(check);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    std::vector<std::string> args = c.options;
    args.push_back(file.path().string());

    EXPECT_EQ(corvane::runReport("corvane-report", args, out, err), 0) << errBuffer.text;
    EXPECT_TRUE(checked);
    EXPECT_FALSE(outBuffer.text.empty());
}

INSTANTIATE_TEST_SUITE_P(Outputs, ReportLetsTheCaptureGo,
                         testing::Values(PrintCase{"text", {}, true},
                                         PrintCase{"json", {"--json"}, true},
                                         PrintCase{"sha256", {"--sha256", "--json"}, true},
                                         PrintCase{"warning_first", {}, false}),
                         [](const testing::TestParamInfo<PrintCase>& info) {
                             return std::string(info.param.name);
                         });

#endif
