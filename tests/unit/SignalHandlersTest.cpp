// A program of its own, started without the capture signal handlers: the tests run in order,
// the first before the handlers are installed, the second after.
#include "SignalHandlers.h"
#include "CaptureText.h"
#include "LeaseBreakNotice.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include "InjectedLeaseCall.h"
#endif

#include <fstream>
#include <iterator>
#include <string>

using corvane::CaptureText;

namespace {

const char* const capturePath = CORVANE_FIXTURES "/basic.log";

std::string fileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Without the SIGBUS handler a writer cutting the file short would end the process: the
// capture is read into memory, even where a lease is granted.
TEST(CaptureSignalHandlers, WithoutThemACaptureIsRead)
{
#if defined(__linux__)
    const InjectedLeaseCall granted([](int, int) { return 0; });
#endif
    EXPECT_FALSE(corvane::leaseBreakHandlerInstalled());
    const CaptureText text = CaptureText::fromFile(capturePath);
    EXPECT_FALSE(text.mapped());
    EXPECT_EQ(text.bytes(), fileBytes(capturePath));
}

TEST(CaptureSignalHandlers, WithThemACaptureIsMapped)
{
#if defined(__linux__)
    ASSERT_TRUE(corvane::installCaptureSignalHandlers());
    EXPECT_TRUE(corvane::leaseBreakHandlerInstalled());
    const InjectedLeaseCall granted([](int, int) { return 0; });
    const CaptureText text = CaptureText::fromFile(capturePath);
    EXPECT_TRUE(text.mapped());
    EXPECT_EQ(text.bytes(), fileBytes(capturePath));
#else
    EXPECT_FALSE(corvane::installCaptureSignalHandlers()); // nothing is mapped here
    EXPECT_FALSE(CaptureText::fromFile(capturePath).mapped());
#endif
}
