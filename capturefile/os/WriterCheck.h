#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace corvane {

// Whether some program (this one included) holds a file open for writing.
enum class WriterState
{
    NoWriter, // nobody holds it open for writing at this moment
    Writer,   // someone does: its bytes may change while they are read
    Unknown,  // the system cannot tell (see ReadLease)
};

// A read lease on a file open read-only, held while this object lives (Linux). The kernel
// grants it only while no one holds the file open for writing, so taking it answers whether
// someone does; while it is held, a program that opens the file for writing breaks it.
//
// The kernel announces a break with a signal, SIGIO by default, whose default action ends the
// process. The lease is therefore set to announce with SIGURG, which is ignored unless a
// program handles it, or which this program's notice handler passes on (LeaseBreakNotice.h):
// where any other handler for SIGURG is installed, no lease is taken (Unknown).
// A lease is refused, and the state is Unknown, for a file of another owner without the
// CAP_LEASE capability, on file systems without leases (network ones) and where leases are
// turned off. Other systems have no leases: always Unknown.
class ReadLease
{
public:
    explicit ReadLease(int fd);
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    // Writer when the kernel refused the lease because the file is open for writing;
    // NoWriter when the lease is held.
    WriterState state() const { return m_state; }

    // While the state is Unknown, why no lease could be taken, for the user: "this user is not
    // the file's owner", "the file lies on a network file system" (or both), else "no read
    // lease could be taken on this file". Empty for a lease that told.
    std::string whyUnknown() const;

    // True once a program opened the file for writing while the lease was held (or the
    // kernel took the lease back after the break time). Never for a lease that a test's lease
    // call granted (setLeaseCallForTesting): the kernel holds none that could break.
    bool broken() const;

    // Gives a held lease back now (the destructor then does nothing more). False when it was
    // no longer there to give back: the kernel took it back after the lease-break time, and the
    // program that broke it may have written the file since.
    bool release();

private:
    int m_fd;
    WriterState m_state = WriterState::Unknown;
    int m_refusal = 0; // the error the kernel refused the lease with
    bool m_injected = false;
    bool m_released = false;
};

// The state of the file open as `fd` (read-only) at this moment: a lease taken and released
// at once.
WriterState writerState(int fd);

// The same for the file at `path`, opened read-only for the moment of the check (without
// waiting on it); Unknown when it cannot be opened.
WriterState writerStateOf(const std::filesystem::path& path);

// The call that sets or removes a lease, as fcntl(fd, F_SETLEASE, type): 0, or -1 with errno
// set. Tests replace it to take the paths the kernel takes only for others (EACCES for a file
// of another owner; root always gets the lease); an empty function restores fcntl.
using SetLeaseCall = std::function<int(int fd, int type)>;
void setLeaseCallForTesting(SetLeaseCall call);

} // namespace corvane
