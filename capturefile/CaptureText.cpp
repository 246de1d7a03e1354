#include "CaptureText.h"

#include "CaptureFile.h"
#include "LineIndex.h"

#include <algorithm>
#include <cstdint>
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
    text.m_bytes = CaptureBytes::copyOf(bytes);
    text.m_size = bytes.size();
    text.indexLines();
    return text;
}

void CaptureText::indexLines()
{
    LineIndexBuilder builder(m_size, m_bytes.countLineBreaks());
    m_bytes.forEachPiece([&builder](std::string_view piece) {
        builder.add(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
    });
    LineIndex index = builder.finish();
    m_starts = std::move(index.starts);
    m_lineCount = index.lineCount;
    m_longestLine = index.longestLine;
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

std::vector<std::optional<std::size_t>>
CaptureText::lastLinesHolding(std::span<const std::string_view> texts) const
{
    std::vector<std::optional<std::size_t>> found = m_bytes.lastOccurrences(texts);
    for (std::optional<std::size_t>& at : found) {
        if (at)
            at = lineAt(*at);
    }
    return found;
}

} // namespace corvane
