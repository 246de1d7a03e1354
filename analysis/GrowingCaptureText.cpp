/*
 * Stores a capture's bytes as they arrive and splits them into lines at CR LF, a lone CR or a lone
 * LF. append copies bytes into the last block and settles each line whose break is known; what
 * follows is the open line. A line must lie whole in one block, so the open line is copied when a
 * block runs full, and the runs record which copy stands for which offsets. Text searches remember
 * how far they got, so later calls look mainly at newly settled lines.
 */
#include "GrowingCaptureText.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

// A search remembers this many texts: the reader asks for two.
constexpr std::size_t rememberedSearches = 4;

bool holds(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

} // namespace

GrowingCaptureText::GrowingCaptureText(std::size_t blockSize)
    : m_blockSize(std::max<std::size_t>(blockSize, 16))
{
}

// reserve comes first because it may move the open line; breaks are then sought in the stored
// copy. An empty piece returns early, so a pending or settled CR keeps waiting for a real byte.
void GrowingCaptureText::append(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    if (n == 0)
        return;
    reserve(n);
    Block& block = m_blocks.back();
    char* p = block.bytes.get() + block.used;
    std::memcpy(p, bytes.data(), n);
    block.used += n;
    m_runs.back().size += n;
    const std::size_t base = m_size;
    m_size += n;

    std::size_t i = 0;
    if (m_settledCr && p[0] == '\n') {
        // The LF of a CR LF whose CR a pause had settled: it ends no line of its own.
        ++m_openStart;
        ++m_openData;
        i = 1;
    }
    m_settledCr = false;
    if (m_pendingCr) {
        // The byte after a CR received last decides what the CR was.
        m_pendingCr = false;
        if (p[0] == '\n') {
            // With "ab\r" and then "\ncd", base is 3: settleLine(2, 4) records "ab" and opens the
            // next line at offset 4.
            settleLine(base - 1, base + 1);
            i = 1;
        } else {
            settleLine(base - 1, base);
        }
    }
    for (; i < n; ++i) {
        if (p[i] == '\n') {
            settleLine(base + i, base + i + 1);
        } else if (p[i] == '\r') {
            // A CR as the last byte may be half of a CR LF, so its line stays open until the next
            // byte or settle().
            if (i + 1 == n) {
                m_pendingCr = true;
            } else if (p[i + 1] == '\n') {
                settleLine(base + i, base + i + 2);
                ++i;
            } else {
                settleLine(base + i, base + i + 1);
            }
        }
    }
}

bool GrowingCaptureText::settle()
{
    if (!m_pendingCr)
        return false;
    m_pendingCr = false;
    m_settledCr = true;
    settleLine(m_size - 1, m_size);
    return true;
}

void GrowingCaptureText::reserve(std::size_t more)
{
    if (!m_blocks.empty() && m_blocks.back().capacity - m_blocks.back().used >= more)
        return;
    // The open line moves to the new block whole, so that every line lies in one block. The
    // block is at least twice the open line, so a very long line is copied a bounded number
    // of times over its length.
    const std::size_t open = openLength();
    Block block;
    // With a block size of 16, 10 open bytes and 5 more, this gives max(16, 25) = 25.
    block.capacity = std::max(m_blockSize, 2 * open + more);
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    block.used = open;
    if (open > 0)
        std::memcpy(block.bytes.get(), m_openData, open);
    if (!m_runs.empty()) {
        // The old copy of the open line stays where it was (views of it may be held), but the
        // runs now name the new one.
        Run& last = m_runs.back();
        // The old run now stops where the open line starts. One left empty is removed, so run
        // starts stay strictly increasing for the search in pieces().
        last.size = m_openStart - last.start;
        if (last.size == 0)
            m_runs.pop_back();
    }
    m_runs.push_back({m_openStart, block.bytes.get(), open});
    m_openData = block.bytes.get();
    m_blocks.push_back(std::move(block));
}

// `end` is the offset just past the line's text and `next` the one past its break, so the stored
// length leaves the break out.
void GrowingCaptureText::settleLine(std::size_t end, std::size_t next)
{
    const std::size_t length = end - m_openStart;
    m_lines.push_back({m_openStart, m_openData, length});
    m_longestSettled = std::max(m_longestSettled, length);
    m_openData += next - m_openStart;
    m_openStart = next;
}

// An index past the settled lines gives the open line, without a CR still pending at its end.
std::string_view GrowingCaptureText::line(std::size_t index) const
{
    if (index < m_lines.size())
        return {m_lines[index].data, m_lines[index].length};
    return {m_openData, openLength() - (m_pendingCr ? 1 : 0)};
}

std::size_t GrowingCaptureText::lineStart(std::size_t index) const
{
    if (index < m_lines.size())
        return m_lines[index].start;
    return index == m_lines.size() ? m_openStart : m_size;
}

std::size_t GrowingCaptureText::lineAt(std::size_t offset) const
{
    if (offset >= m_openStart)
        return openLength() > 0 ? m_lines.size() : (m_lines.empty() ? 0 : m_lines.size() - 1);
    // With settled lines starting at 0, 4 and 9, offset 5 finds the line at 9 and steps back to
    // index 1. An offset inside a break belongs to the line it ends.
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), offset,
                                        [](std::size_t at, const Line& l) { return at < l.start; });
    return static_cast<std::size_t>(after - m_lines.begin()) - 1;
}

std::size_t GrowingCaptureText::longestLineLength() const
{
    return std::max(m_longestSettled, line(m_lines.size()).size());
}

std::vector<std::string_view> GrowingCaptureText::pieces(std::size_t begin, std::size_t end) const
{
    std::vector<std::string_view> result;
    end = std::min(end, m_size);
    if (begin >= end)
        return result;
    // The first run starts at offset 0, so the step back has a run to land on. With runs over
    // offsets 0 to 9 and 10 to 29, pieces(8, 12) gives two views of two bytes.
    auto run = std::upper_bound(m_runs.begin(), m_runs.end(), begin,
                                [](std::size_t at, const Run& r) { return at < r.start; });
    for (--run; run != m_runs.end() && run->start < end; ++run) {
        const std::size_t from = std::max(begin, run->start);
        const std::size_t to = std::min(end, run->start + run->size);
        if (from < to)
            result.emplace_back(run->data + (from - run->start), to - from);
    }
    return result;
}

// `lines` must not exceed the settled count: past it line() gives the open line, and an answer
// from text that can still grow would be remembered.
std::optional<std::size_t> GrowingCaptureText::lastSettledLineHolding(std::string_view text,
                                                                      std::size_t lines) const
{
    auto search = std::find_if(m_searches.begin(), m_searches.end(),
                               [&](const Search& s) { return s.text == text; });
    if (search == m_searches.end()) {
        if (m_searches.size() == rememberedSearches)
            m_searches.erase(m_searches.begin());
        m_searches.push_back({std::string(text), 0, std::nullopt});
        search = m_searches.end() - 1;
    }
    if (lines >= search->searchedLines) {
        for (std::size_t i = search->searchedLines; i < lines; ++i) {
            if (holds(line(i), text))
                search->last = i;
        }
        search->searchedLines = lines;
        return search->last;
    }
    // Fewer lines than searched already: the last one found, when it lies among them.
    if (search->last && *search->last < lines)
        return search->last;
    for (std::size_t i = lines; i-- > 0;) {
        if (holds(line(i), text))
            return i;
    }
    return std::nullopt;
}

std::vector<std::optional<std::size_t>>
GrowingCaptureText::lastLinesHolding(std::span<const std::string_view> texts) const
{
    std::vector<std::optional<std::size_t>> found;
    found.reserve(texts.size());
    const bool open = openLength() > 0;
    for (const std::string_view text : texts) {
        // The open line is searched afresh on each call, since it may still grow, and as the last
        // line it wins over settled ones.
        if (open && holds(line(m_lines.size()), text))
            found.emplace_back(m_lines.size());
        else
            found.push_back(lastSettledLineHolding(text, m_lines.size()));
    }
    return found;
}

std::vector<std::optional<std::size_t>>
GrowingCaptureText::Prefix::lastLinesHolding(std::span<const std::string_view> texts) const
{
    std::vector<std::optional<std::size_t>> found;
    found.reserve(texts.size());
    for (const std::string_view text : texts)
        found.push_back(m_text.lastSettledLineHolding(text, m_lines));
    return found;
}

} // namespace corvane
