#include "WriterCheck.h"

#include "FileDescriptor.h"
#include "InjectedLeaseCall.h"
#include "ScratchFile.h"
#include "SecondProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(__linux__)

using corvane::ReadLease;
using corvane::WriterState;
using corvane::writerState;

namespace {

// A capture in the test's temporary folder, open read-only as the reader opens it.
class OpenCapture
{
public:
    OpenCapture()
        : m_file(ScratchFile::namedAfterTest("corvane-writer-check-"),
                 "waf#\r\n 1 1 0 1100 0 0 1103 0 25.1 ok\r\n"),
          m_fd(::open(m_file.path().c_str(), O_RDONLY | O_CLOEXEC))
    {
    }

    int fd() const { return m_fd.get(); }
    std::string path() const { return m_file.path().string(); }

private:
    ScratchFile m_file; // before the descriptor: closed first, then removed
    corvane::FileDescriptor m_fd;
};

void skipWithoutLeases(int fd)
{
    if (writerState(fd) == WriterState::Unknown)
        GTEST_SKIP() << "this file system or kernel grants no leases";
}

} // namespace

TEST(WriterCheck, SeesAnotherProcessWriting)
{
    const OpenCapture capture;
    ASSERT_GE(capture.fd(), 0);
    skipWithoutLeases(capture.fd());
    EXPECT_EQ(writerState(capture.fd()), WriterState::NoWriter);
    {
        const SecondProcess reader(capture.path(), O_RDONLY);
        ASSERT_EQ(reader.openError(), 0);
        EXPECT_EQ(writerState(capture.fd()), WriterState::NoWriter) << "readers do not count";
    }
    for (const int flags : {O_WRONLY | O_APPEND, O_RDWR}) {
        const SecondProcess writer(capture.path(), flags);
        ASSERT_EQ(writer.openError(), 0);
        EXPECT_EQ(writerState(capture.fd()), WriterState::Writer) << flags;
    }
    EXPECT_EQ(writerState(capture.fd()), WriterState::NoWriter) << "the writer has closed it";
}

// By path, as the window's watch asks once a second: the file is open only for the check.
TEST(WriterCheck, ByPathSeesWriterAndMissingFile)
{
    const OpenCapture capture;
    ASSERT_GE(capture.fd(), 0);
    skipWithoutLeases(capture.fd());
    EXPECT_EQ(corvane::writerStateOf(capture.path()), WriterState::NoWriter);
    {
        const SecondProcess writer(capture.path(), O_WRONLY | O_APPEND);
        ASSERT_EQ(writer.openError(), 0);
        EXPECT_EQ(corvane::writerStateOf(capture.path()), WriterState::Writer);
    }
    EXPECT_EQ(corvane::writerStateOf(capture.path()), WriterState::NoWriter);
    EXPECT_EQ(corvane::writerStateOf(capture.path() + ".missing"), WriterState::Unknown);
}

// A program that opens the file for writing while the lease is held breaks it; the kernel
// announces that with a signal, which must not end this process (SIGIO would).
TEST(WriterCheck, ABrokenLeaseLeavesTheProcessRunning)
{
    const OpenCapture capture;
    ASSERT_GE(capture.fd(), 0);
    skipWithoutLeases(capture.fd());
    const ReadLease lease(capture.fd());
    ASSERT_EQ(lease.state(), WriterState::NoWriter);
    EXPECT_FALSE(lease.broken());
    {
        // Without waiting: the writer's open fails while the lease is being broken.
        const SecondProcess writer(capture.path(), O_WRONLY | O_NONBLOCK);
        EXPECT_EQ(writer.openError(), EWOULDBLOCK);
    }
    EXPECT_TRUE(lease.broken());
}

TEST(WriterCheck, ReleasesTheLeaseAtOnce)
{
    const OpenCapture capture;
    ASSERT_GE(capture.fd(), 0);
    skipWithoutLeases(capture.fd());
    EXPECT_EQ(fcntl(capture.fd(), F_GETLEASE), F_UNLCK);
    // A writer that comes after the check opens at once.
    const SecondProcess writer(capture.path(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer.openError(), 0);
}

// How the kernel's answers map, including the refusals that root never meets.
TEST(WriterCheck, LeaseRefusals)
{
    const OpenCapture capture;
    ASSERT_GE(capture.fd(), 0);
    const std::pair<int, WriterState> cases[] = {
        {0, WriterState::NoWriter},     {EAGAIN, WriterState::Writer},
        {EACCES, WriterState::Unknown}, // a file of another owner
        {EINVAL, WriterState::Unknown}, // leases off, or a network file system
        {ENOLCK, WriterState::Unknown},
    };
    for (const auto& [error, state] : cases) {
        int calls = 0;
        int released = 0;
        const InjectedLeaseCall injected([&, error = error](int, int type) {
            ++calls;
            if (type == F_UNLCK) {
                ++released;
                return 0;
            }
            errno = error;
            return error == 0 ? 0 : -1;
        });
        EXPECT_EQ(writerState(capture.fd()), state) << error;
        EXPECT_EQ(released, error == 0 ? 1 : 0) << "a lease taken is released";
        EXPECT_EQ(calls, 1 + released);
    }
}

// A lease break is only harmless while nobody handles its signal: with a handler installed,
// no lease is taken.
TEST(WriterCheck, NoLeaseWhileTheBreakSignalIsHandled)
{
    const OpenCapture capture;
    ASSERT_GE(capture.fd(), 0);
    skipWithoutLeases(capture.fd());
    struct sigaction handled = {};
    handled.sa_handler = [](int) {};
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGURG, &handled, &before), 0);
    const WriterState state = writerState(capture.fd());
    sigaction(SIGURG, &before, nullptr);
    EXPECT_EQ(state, WriterState::Unknown);
    EXPECT_EQ(writerState(capture.fd()), WriterState::NoWriter);
}

#else

TEST(WriterCheck, UnknownWithoutLeases)
{
    EXPECT_EQ(corvane::writerState(0), corvane::WriterState::Unknown);
}

#endif
