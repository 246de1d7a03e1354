#include "PageBuffer.h"

#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvane {

namespace {

#if defined(__linux__)
constexpr std::size_t hugePage = std::size_t{2} << 20;
// From this size up a block goes on huge pages, rounded up to whole ones: one fault and at most
// 2 MiB more memory instead of a fault for every 4 KiB (64 of them cost more than one huge
// page here).
constexpr std::size_t hugeFrom = 256 << 10;
#endif

void* allocate(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
#if defined(__linux__)
    if (bytes >= hugeFrom) {
        const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        void* p = std::aligned_alloc(hugePage, rounded);
        if (!p)
            throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE); // advice only: failure leaves ordinary pages
        return p;
    }
#endif
    void* p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

PageBuffer::PageBuffer(std::size_t bytes) : m_data(allocate(bytes)), m_size(bytes) {}

PageBuffer::~PageBuffer()
{
    release();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void PageBuffer::release() noexcept
{
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace corvane
