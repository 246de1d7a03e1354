#include "PageBuffer.h"

#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#endif

namespace corvane {

namespace {

#if defined(__linux__)
constexpr std::size_t hugePage = std::size_t{2} << 20;
// From this size up a block is taken whole before it is filled: one fault per 2 MiB page, or
// all 4 KiB pages at once, instead of a fault for every 4 KiB while the file is read into it.
constexpr std::size_t wholeFrom = 256 << 10;
#endif

} // namespace

// Huge pages cost nothing extra only while the kernel has free blocks of 2 MiB to hand out;
// when the free memory lies in small pieces (page cache from other work), each huge page
// waits for the kernel to compact memory, which at 1 GB took seconds. So they are asked for
// only when free blocks of 2 MiB and more hold twice the request, and transparent huge pages
// are on for a program that asks.
bool hugePagesComeCheaply(std::size_t bytes)
{
#if defined(__linux__)
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(mode, modes) || modes.find("[never]") != std::string::npos)
        return false;
    std::ifstream buddy("/proc/buddyinfo"); // per zone: free blocks of 4 KiB << order
    std::string line;
    double largeFree = 0;
    while (std::getline(buddy, line)) {
        std::istringstream fields(line);
        std::string node, number, zone, name; // "Node 0, zone Normal", then the counts
        fields >> node >> number >> zone >> name;
        double count = 0;
        for (int order = 0; fields >> count; ++order) {
            if (order >= 9)
                largeFree += count * static_cast<double>(hugePage << (order - 9));
        }
    }
    return largeFree >= 2.0 * static_cast<double>(bytes);
#else
    (void)bytes;
    return false;
#endif
}

PageBuffer::PageBuffer(std::size_t bytes) : m_size(bytes)
{
    if (bytes == 0)
        return;
#if defined(__linux__)
    if (bytes >= wholeFrom) {
        if (hugePagesComeCheaply(bytes)) {
            const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
            m_data = std::aligned_alloc(hugePage, rounded);
            if (!m_data)
                throw std::bad_alloc();
            madvise(m_data, rounded, MADV_HUGEPAGE); // advice only: failure leaves small pages
            return;
        }
        // Small pages, all taken by the kernel at once (far cheaper than a fault each).
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        m_data = p;
        m_mapped = true;
        return;
    }
#endif
    m_data = std::malloc(bytes);
    if (!m_data)
        throw std::bad_alloc();
}

PageBuffer::~PageBuffer()
{
    release();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void PageBuffer::release() noexcept
{
#if defined(__linux__)
    if (m_mapped)
        munmap(m_data, m_size);
    else
#endif
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

} // namespace corvane
