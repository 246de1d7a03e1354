#include "FileMapping.h"

#include "WriterCheck.h"

#if defined(__linux__)
#include "MappingGuard.h"
#include "PageBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace corvane {

#if defined(__linux__)

namespace {

// Every live mapping, for the thread that answers lease breaks.
std::mutex registryMutex;
std::vector<FileMapping*>& registry()
{
    static std::vector<FileMapping*> mappings;
    return mappings;
}

// Reads up to `length` bytes at `offset` of the file, into `into`; returns how many were read
// before the file ended (or a read failed).
std::size_t readAt(int fd, std::size_t offset, std::size_t length, char* into)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

std::unique_ptr<FileMapping> FileMapping::map(int fd, std::unique_ptr<ReadLease>& lease,
                                              std::size_t size, const FileStamp& opened)
{
    if (size == 0 || !lease || lease->state() != WriterState::NoWriter)
        return nullptr;
    // Pages are mapped as they are touched: the scans of the whole capture read the file
    // (CaptureBytes), so only the lines shown and the digest touch the mapping. Mapping every
    // page at once made opening slower and counted the whole file as this process's memory.
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED)
        return nullptr;
    const int slot = guardMapping(data, size);
    if (slot < 0) {
        munmap(data, size);
        return nullptr;
    }
    std::unique_ptr<FileMapping> mapping(
        new FileMapping(static_cast<const char*>(data), size, fd, std::move(lease), opened, slot));
    const std::lock_guard lock(registryMutex);
    registry().push_back(mapping.get());
    return mapping;
}

FileMapping::FileMapping(const char* data, std::size_t size, int fd,
                         std::unique_ptr<ReadLease> lease, const FileStamp& opened, int guardSlot)
    : m_data(data), m_size(size), m_fd(fd), m_lease(std::move(lease)), m_opened(opened),
      m_guardSlot(guardSlot)
{
}

FileMapping::~FileMapping()
{
    {
        const std::lock_guard lock(registryMutex);
        auto& mappings = registry();
        mappings.erase(std::remove(mappings.begin(), mappings.end(), this), mappings.end());
    }
    unguardMapping(m_guardSlot.load()); // before the address range can be handed out again
    munmap(const_cast<char*>(m_data), m_size);
    m_lease.reset(); // released before the file is closed
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileMapping::holdsLease() const
{
    const std::lock_guard lock(m_mutex);
    return m_lease != nullptr;
}

bool FileMapping::damaged() const
{
    // The guard first: a slot given back has already passed its answer on.
    const int slot = m_guardSlot.load();
    return (slot >= 0 && mappingDamaged(slot)) || m_damaged.load();
}

bool FileMapping::mayHaveChanged() const
{
    const std::lock_guard lock(m_mutex);
    return m_leaseLost;
}

bool FileMapping::makePrivate()
{
    const std::lock_guard lock(m_mutex);
    return makePrivateLocked();
}

bool FileMapping::makePrivateLocked()
{
    if (!m_lease)
        return true;
    // Copied while the lease holds the writer back: the copy is the file as it was read. A
    // page the writer took away all the same (the lease ran out) reads as zeros.
    // On huge pages when they come cheaply (filling 1 GB of small pages took seconds here),
    // else on small pages taken all at once.
    const bool huge = hugePagesComeCheaply(m_size);
    void* copy = mmap(nullptr, m_size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | (huge ? 0 : MAP_POPULATE), -1, 0);
    if (copy == MAP_FAILED)
        return false;
    if (huge)
        madvise(copy, m_size, MADV_HUGEPAGE); // advice only: failure leaves small pages
    // Read from the file rather than copied from the mapping: walking a large mapping page by
    // page costs several times more than reading the same cached pages.
    auto* into = static_cast<char*>(copy);
    const std::size_t done = readAt(m_fd, 0, m_size, into);
    // Cut short: the rest as the mapping reads it, where the guard turns lost pages into zeros
    // and marks the mapping damaged.
    if (done < m_size)
        std::memcpy(into + done, m_data + done, m_size - done);
    // One step under the address-space lock: a reader sees the file's page or the copy's,
    // never a hole.
    if (mprotect(copy, m_size, PROT_READ) != 0 ||
        mremap(copy, m_size, m_size, MREMAP_MAYMOVE | MREMAP_FIXED, const_cast<char*>(m_data)) ==
            MAP_FAILED) {
        munmap(copy, m_size);
        return false;
    }
    m_unchangedWhenPrivate = unchangedLocked();
    // The guard's answer is passed on before its slot is given up, so damaged() never reads
    // false in between.
    const int slot = m_guardSlot.load();
    m_damaged.store(mappingDamaged(slot));
    m_guardSlot.store(-1);
    unguardMapping(slot);
    // A lease no longer there held nobody back while the copy was made.
    m_leaseLost = !m_lease->release();
    m_lease.reset();
    ::close(m_fd);
    m_fd = -1;
    return true;
}

bool FileMapping::unchangedSinceOpen() const
{
    const std::lock_guard lock(m_mutex);
    return unchangedLocked();
}

bool FileMapping::unchangedLocked() const
{
    if (m_fd < 0)
        return m_unchangedWhenPrivate;
    struct stat now = {};
    return ::fstat(m_fd, &now) == 0 && fileStamp(now) == m_opened;
}

bool FileMapping::readFromFile(std::size_t offset, std::size_t length, char* into) const
{
    const std::lock_guard lock(m_mutex); // the file stays open meanwhile
    if (m_fd < 0 || offset > m_size || length > m_size - offset)
        return false;
    return readAt(m_fd, offset, length, into) == length; // cut short: the mapping's bytes decide
}

std::size_t FileMapping::releaseBrokenLeases()
{
    std::size_t released = 0;
    const std::lock_guard registryLock(registryMutex);
    for (FileMapping* mapping : registry()) {
        const std::lock_guard lock(mapping->m_mutex);
        if (mapping->m_lease && mapping->m_lease->broken() && mapping->makePrivateLocked())
            ++released;
    }
    return released;
}

#else

// Other systems read the file: nothing is ever mapped.
std::unique_ptr<FileMapping> FileMapping::map(int, std::unique_ptr<ReadLease>&, std::size_t,
                                              const FileStamp&)
{
    return nullptr;
}

FileMapping::~FileMapping() = default;

bool FileMapping::holdsLease() const
{
    return false;
}

bool FileMapping::damaged() const
{
    return false;
}

bool FileMapping::mayHaveChanged() const
{
    return false;
}

bool FileMapping::makePrivate()
{
    return true;
}

bool FileMapping::unchangedSinceOpen() const
{
    return true;
}

bool FileMapping::readFromFile(std::size_t, std::size_t, char*) const
{
    return false;
}

std::size_t FileMapping::releaseBrokenLeases()
{
    return 0;
}

#endif

} // namespace corvane
