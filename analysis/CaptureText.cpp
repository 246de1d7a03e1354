#include "CaptureText.h"

#include "AnalysisError.h"
#include "PathText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#if defined(_WIN32)
#include <share.h>
#endif

namespace corvane {

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle openForReading(const std::filesystem::path& path)
{
#if defined(_WIN32)
    // Writing by others is denied while the capture is read: a capture the terminal program
    // is still writing cannot be opened.
    return FileHandle(_wfsopen(path.c_str(), L"rb", _SH_DENYWR));
#else
    return FileHandle(std::fopen(path.c_str(), "rb"));
#endif
}

[[noreturn]] void cannotOpen(const std::filesystem::path& path)
{
    throw AnalysisError("Cannot open file " + pathText(path));
}

// True when any of the eight bytes is below 14, i.e. may be a CR or LF.
inline bool mayHoldBreak(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    return ((word - ones * 14) & ~word & highs) != 0;
}

inline std::uint64_t load64(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Skips from i over bytes that cannot be a line break, eight at a time.
inline std::size_t skipPlain(const unsigned char* p, std::size_t i, std::size_t size)
{
    while (i + 8 <= size && !mayHoldBreak(load64(p + i)))
        i += 8;
    return i;
}

// An upper bound of the number of line breaks: every CR and LF byte.
std::size_t countBreakBytes(const unsigned char* p, std::size_t size)
{
    std::size_t count = 0;
    std::size_t i = 0;
    while (true) {
        i = skipPlain(p, i, size);
        if (i >= size)
            return count;
        const std::size_t stop = i + 8 < size ? i + 8 : size;
        for (; i < stop; ++i)
            count += (p[i] == '\n') | (p[i] == '\r');
    }
}

} // namespace

CaptureText CaptureText::fromFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        cannotOpen(path);
    FileHandle file = openForReading(path);
    if (!file)
        cannotOpen(path);

    const auto expected = std::filesystem::file_size(path, ec);
    // One byte of room beyond the expected size tells whether the file grew meanwhile.
    std::size_t capacity = ec ? std::size_t{1} << 16 : static_cast<std::size_t>(expected) + 1;
    PageBuffer buffer(capacity);
    std::size_t filled = 0;
    while (true) {
        filled += std::fread(static_cast<char*>(buffer.data()) + filled, 1, capacity - filled,
                             file.get());
        if (std::ferror(file.get()))
            cannotOpen(path);
        if (filled < capacity)
            break;
        PageBuffer larger(capacity * 2);
        std::memcpy(larger.data(), buffer.data(), filled);
        buffer = std::move(larger);
        capacity *= 2;
    }

    CaptureText text;
    text.m_bytes = std::move(buffer);
    text.m_size = filled;
    text.indexLines();
    return text;
}

CaptureText CaptureText::fromBytes(std::string_view bytes)
{
    CaptureText text;
    text.m_bytes = PageBuffer(bytes.size());
    if (!bytes.empty())
        std::memcpy(text.m_bytes.data(), bytes.data(), bytes.size());
    text.m_size = bytes.size();
    text.indexLines();
    return text;
}

void CaptureText::indexLines()
{
    const auto* p = static_cast<const unsigned char*>(m_bytes.data());
    const std::size_t size = m_size;
    m_lineCount = 0;
    m_longestLine = 0;

    m_starts = PageBuffer((countBreakBytes(p, size) + 2) * sizeof(std::size_t));
    auto* starts = static_cast<std::size_t*>(m_starts.data());
    starts[0] = 0;
    if (size == 0)
        return;

    std::size_t lines = 1;
    std::size_t lineStart = 0;
    std::size_t longest = 0;
    std::size_t i = 0;
    while (true) {
        i = skipPlain(p, i, size);
        if (i >= size)
            break;
        const unsigned char c = p[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        if (i - lineStart > longest)
            longest = i - lineStart;
        i += (c == '\r' && i + 1 < size && p[i + 1] == '\n') ? 2 : 1;
        starts[lines++] = i;
        lineStart = i;
    }
    if (lineStart < size) {
        if (size - lineStart > longest)
            longest = size - lineStart;
        starts[lines] = size; // the last line has no break of its own
    } else {
        --lines; // a break at the very end adds no empty line
    }
    m_lineCount = lines;
    m_longestLine = longest;
}

std::string_view CaptureText::line(std::size_t index) const
{
    const auto* starts = static_cast<const std::size_t*>(m_starts.data());
    const char* p = static_cast<const char*>(m_bytes.data());
    const std::size_t start = starts[index];
    std::size_t end = starts[index + 1];
    if (end > start && p[end - 1] == '\n')
        --end;
    if (end > start && p[end - 1] == '\r')
        --end;
    return {p + start, end - start};
}

} // namespace corvane
