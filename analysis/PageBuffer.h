#pragma once

#include <cstddef>

namespace corvane {

// A block of raw memory for large, short-lived arrays (a capture's bytes, its line index).
// Where the system offers transparent huge pages, large blocks are 2 MiB aligned and advised
// onto them: filling 100 MB through 4 KiB page faults costs far more than reading the file.
// Elsewhere it is a plain allocation. The memory is not initialised.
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
};

} // namespace corvane
