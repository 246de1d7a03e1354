#include "WriterCheck.h"

#include "CaptureFile.h"
#include "FileDescriptor.h"
#include "InjectedLeaseCall.h"
#include "OtherAccount.h"
#include "ProcessFiles.h"
#include "ScratchFile.h"
#include "SecondProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#if defined(__linux__)
#include <sys/stat.h>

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
    struct Case
    {
        int error;
        WriterState state;
        std::string why; // the scratch file lies on a local file system
    };
    const Case cases[] = {
        {0, WriterState::NoWriter, ""},
        {EAGAIN, WriterState::Writer, ""},
        {EACCES, WriterState::Unknown, "this user is not the file's owner"},
        {EINVAL, WriterState::Unknown, "no read lease could be taken on this file"}, // leases off
        {ENOLCK, WriterState::Unknown, "no read lease could be taken on this file"},
    };
    for (const auto& [error, state, why] : cases) {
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
        {
            const ReadLease lease(capture.fd());
            EXPECT_EQ(lease.state(), state) << error;
            EXPECT_EQ(lease.whyUnknown(), why) << error;
        }
        EXPECT_EQ(released, error == 0 ? 1 : 0) << "a lease taken is released";
        EXPECT_EQ(calls, 1 + released);
    }
}

namespace {

const char* stateName(WriterState state)
{
    switch (state) {
    case WriterState::NoWriter:
        return "no writer";
    case WriterState::Writer:
        return "writer";
    case WriterState::Unknown:
        break;
    }
    return "unknown";
}

// This process sees every process of the machine: root, outside any container's process
// namespace (the first namespace's number).
bool seesEveryProcess()
{
    char link[64] = {};
    return geteuid() == 0 && readlink("/proc/self/ns/pid", link, sizeof link - 1) > 0 &&
           std::string(link) == "pid:[4026531836]";
}

} // namespace

// The kernel grants the lease only to the file's owner: another account learns why it cannot
// tell.
TEST(WriterCheck, AnotherAccountLearnsWhyTheLeaseCannotTell)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run a check as another user";
    const OpenCapture capture;
    ASSERT_GE(capture.fd(), 0);
    skipWithoutLeases(capture.fd());
    const std::string seen = asAnotherAccount([&] {
        const corvane::FileDescriptor fd(::open(capture.path().c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0)
            return std::string("cannot open");
        const ReadLease lease(fd.get());
        return std::string(stateName(lease.state())) + ": " + lease.whyUnknown();
    });
    EXPECT_EQ(seen, "unknown: this user is not the file's owner");
}

// The processes' open files show a writer to whoever may look at them; no writer is sure only
// to a process that sees every process.
TEST(WriterCheck, ProcessesShowWhoWrites)
{
    const OpenCapture capture;
    ASSERT_GE(capture.fd(), 0);
    const WriterState none = corvane::writerAmongProcesses(capture.fd());
    EXPECT_NE(none, WriterState::Writer);
    if (seesEveryProcess()) {
        EXPECT_EQ(none, WriterState::NoWriter);
    }
    {
        const SecondProcess reader(capture.path(), O_RDONLY);
        ASSERT_EQ(reader.openError(), 0);
        EXPECT_EQ(corvane::writerAmongProcesses(capture.fd()), none) << "readers do not count";
    }
    for (const int flags : {O_WRONLY | O_APPEND, O_RDWR}) {
        const SecondProcess writer(capture.path(), flags);
        ASSERT_EQ(writer.openError(), 0);
        EXPECT_EQ(corvane::writerAmongProcesses(capture.fd()), WriterState::Writer) << flags;
    }
}

// A capture of another account read as nobody: a writer of nobody's own is seen and the capture
// refused; one of its owner cannot be seen, and the bytes say that it could not be checked, as
// they do when nobody writes it at all.
TEST(WriterCheck, CaptureOfAnotherAccount)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run a check as another user";
    enum class Writer
    {
        None,
        Owner,
        Reader, // a process of the account that reads
    };
    const std::string unchecked = "unchecked: this user is not the file's owner";
    const std::pair<Writer, std::string> cases[] = {
        {Writer::None, unchecked},
        {Writer::Owner, unchecked},
        {Writer::Reader, "being written"},
    };
    for (const auto& [writer, expected] : cases) {
        const OpenCapture capture;
        ASSERT_GE(capture.fd(), 0);
        skipWithoutLeases(capture.fd());
        // Another account may write it; the owner stays root.
        ASSERT_EQ(chmod(capture.path().c_str(), 0666), 0);
        std::unique_ptr<SecondProcess> owner;
        if (writer == Writer::Owner)
            owner = std::make_unique<SecondProcess>(capture.path(), O_WRONLY | O_APPEND);
        const std::string seen = asAnotherAccount([&, writer = writer] {
            std::unique_ptr<SecondProcess> own;
            if (writer == Writer::Reader)
                own = std::make_unique<SecondProcess>(capture.path(), O_WRONLY | O_APPEND);
            try {
                return "unchecked: " + corvane::readCaptureFile(capture.path()).writersUnchecked();
            } catch (const corvane::CaptureBeingWritten&) {
                return std::string("being written");
            } catch (const corvane::UserFacingError& e) {
                return e.message();
            }
        });
        EXPECT_EQ(seen, expected) << static_cast<int>(writer);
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
