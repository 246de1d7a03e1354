#pragma once

#include "FileStamp.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace corvane {

class ReadLease;

// A capture file mapped into memory while this process holds a read lease on it (Linux): the
// capture's memory is the system's file cache, and nothing is copied. While the lease is held,
// a program that opens the file for writing waits (up to the kernel's lease-break time, 45 s
// by default). Before the lease is let go, the bytes are copied into private memory that takes
// the mapping's place at the same address in one step: every pointer into them stays valid,
// and a thread reading them meanwhile sees the same bytes throughout.
//
// Should the lease run out first, a writer may cut the file short; a page past its new end
// then reads as zeros instead of ending the process (MappingGuard.h), and the mapping counts as
// damaged. Private copy-on-write pages of the mapping would not do: cutting a file short takes
// those away as well.
class FileMapping
{
public:
    // Maps `size` bytes (more than none) of the open file `fd` under `lease`, which is held;
    // `opened` is the file's stamp when it was opened. The mapping then owns `fd` and the lease.
    // Nothing when the file cannot be mapped or the mapping cannot be guarded: the caller keeps
    // `fd` and reads the file instead.
    static std::unique_ptr<FileMapping> map(int fd, std::unique_ptr<ReadLease>& lease,
                                            std::size_t size, const FileStamp& opened);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    // True while the bytes are the file's own pages and the lease is held.
    bool holdsLease() const;

    // True once a page had to be replaced by zeros because the file no longer reached it.
    bool damaged() const;

    // True when the lease was found gone as the bytes were made private: the kernel had taken
    // it back after the lease-break time, so a writer may have changed them before the copy.
    bool mayHaveChanged() const;

    // Copies the bytes into private memory at the same address, then lets the lease and the
    // file go. Other threads may read the bytes meanwhile. Does nothing once private; false
    // when there is no memory for the copy (the lease is then kept).
    bool makePrivate();

    // Copies `length` bytes from `offset` by reading the file, not the mapping: walking a large
    // mapping page by page costs far more than reading the same pages from the file cache into a
    // small buffer (1 GB: 0.7 s against 0.13 s here). False once private, or when the file no
    // longer reads whole there.
    bool readFromFile(std::size_t offset, std::size_t length, char* into) const;

    // Whether the file still has the size and modification time it had when it was opened (as
    // far as seen: a private mapping keeps the answer from the moment it let the file go).
    bool unchangedSinceOpen() const;

    // Makes every mapping whose lease a writer has broken private, so the writer can go on.
    // Returns how many there were.
    static std::size_t releaseBrokenLeases();

private:
    FileMapping(const char* data, std::size_t size, int fd, std::unique_ptr<ReadLease> lease,
                const FileStamp& opened, int guardSlot);
    bool makePrivateLocked();
    bool unchangedLocked() const;

    mutable std::mutex m_mutex;
    const char* const m_data;
    const std::size_t m_size;
    int m_fd;                           // -1 once private
    std::unique_ptr<ReadLease> m_lease; // empty once private
    const FileStamp m_opened;
    std::atomic<int> m_guardSlot;       // -1 once private
    std::atomic<bool> m_damaged{false}; // copied from the guard when it is given back
    bool m_unchangedWhenPrivate = true;
    bool m_leaseLost = false; // see mayHaveChanged()
};

} // namespace corvane
