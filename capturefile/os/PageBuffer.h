#pragma once

#include <cstddef>

namespace corvane {

// A block of raw memory for large, short-lived arrays (a capture's bytes, its line index).
// On Linux a large block is taken whole before it is filled: filling 100 MB through 4 KiB page
// faults costs far more than reading the file. It goes on 2 MiB huge pages when the kernel has
// free blocks for them (no compaction to wait for), else on small pages taken all at once.
// Elsewhere it is a plain allocation. The memory is not initialised.
// Whether 2 MiB huge pages for `bytes` can be had without waiting for the kernel to compact
// memory (always false outside Linux).
bool hugePagesComeCheaply(std::size_t bytes);

class PageBuffer
{
public:
    PageBuffer() = default;
    explicit PageBuffer(std::size_t bytes);
    ~PageBuffer();

    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void release() noexcept;

    void* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false; // an anonymous mapping of m_size bytes, else from malloc
};

} // namespace corvane
