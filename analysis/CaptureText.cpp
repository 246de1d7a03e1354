#include "CaptureText.h"

#include "CaptureFile.h"
#include "LineBreaks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace corvane {

CaptureText CaptureText::fromFile(const std::filesystem::path& path)
{
    CaptureText text;
    text.m_bytes = readCaptureFile(path);
    text.m_size = text.m_bytes.size();
    text.indexLines();
    return text;
}

CaptureText CaptureText::fromBytes(std::string_view bytes)
{
    CaptureText text;
    PageBuffer copy(bytes.size());
    if (!bytes.empty())
        std::memcpy(copy.data(), bytes.data(), bytes.size());
    text.m_bytes = CaptureBytes(std::move(copy), bytes.size());
    text.m_size = bytes.size();
    text.indexLines();
    return text;
}

void CaptureText::indexLines()
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const std::size_t size = m_size;
    m_lineCount = 0;
    m_longestLine = 0;

    const std::size_t capacity = linebreaks::countLineBreaks(p, size) + 2;
    m_starts = PageBuffer(capacity * sizeof(std::size_t));
    auto* starts = static_cast<std::size_t*>(m_starts.data());
    starts[0] = 0;
    if (size == 0)
        return;

    std::size_t lines = 1;
    std::size_t lineStart = 0;
    std::size_t longest = 0;
    linebreaks::forEachBreak(p, size, [&](std::size_t i) {
        if (i < lineStart)
            return; // the LF of a CR LF
        if (i - lineStart > longest)
            longest = i - lineStart;
        std::size_t next = i + 1;
        if (p[i] == '\r' && next < size && p[next] == '\n')
            ++next;
        if (lines + 1 >= capacity) // the count and the scan disagree: never write past the index
            throw std::logic_error("Line index overflow");
        starts[lines++] = next;
        lineStart = next;
    });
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
    const char* p = m_bytes.data();
    const std::size_t start = starts[index];
    std::size_t end = starts[index + 1];
    if (end > start && p[end - 1] == '\n')
        --end;
    if (end > start && p[end - 1] == '\r')
        --end;
    return {p + start, end - start};
}

std::size_t CaptureText::lineAt(std::size_t offset) const
{
    const auto* starts = static_cast<const std::size_t*>(m_starts.data());
    const auto* after = std::upper_bound(starts, starts + m_lineCount, offset);
    return after == starts ? 0 : static_cast<std::size_t>(after - starts) - 1;
}

std::optional<std::size_t> CaptureText::lastLineContaining(std::string_view text) const
{
    if (m_lineCount == 0 || text.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt; // no line holds a break
    if (text.empty())
        return m_lineCount - 1;

    // Without a break in `text`, every occurrence in the bytes lies within one line. Windows
    // overlap by one byte less than the text, so none is missed at a window's edge.
    constexpr std::size_t window = std::size_t{1} << 20;
    const std::string_view all = bytes();
    std::size_t end = all.size();
    while (end >= text.size()) {
        const std::size_t begin = end > window ? end - window : 0;
        const std::string_view part = all.substr(begin, end - begin);
        std::size_t last = std::string_view::npos;
        for (std::size_t at = part.find(text); at != std::string_view::npos;
             at = part.find(text, at + 1))
            last = at;
        if (last != std::string_view::npos)
            return lineAt(begin + last);
        if (begin == 0)
            break;
        end = begin + text.size() - 1;
    }
    return std::nullopt;
}

} // namespace corvane
