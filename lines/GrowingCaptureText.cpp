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
    const std::size_t base = m_size;
    m_size += n;

    std::size_t i = 0;
    if (m_settledCr && p[0] == '\n') {
        // The LF of a CR LF whose CR a pause had settled: it ends no line of its own. When it
        // is the first byte of a new block, that block's lines begin after it.
        ++m_openStart;
        ++m_openData;
        if (block.lines.size() == 0)
            block.skip = 1;
        i = 1;
    }
    m_settledCr = false;
    if (m_pendingCr) {
        // The byte after a CR received last decides what the CR was.
        m_pendingCr = false;
        if (p[0] == '\n') {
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
    indexSettled();
}

bool GrowingCaptureText::settle()
{
    if (!m_pendingCr)
        return false;
    m_pendingCr = false;
    m_settledCr = true;
    settleLine(m_size - 1, m_size);
    indexSettled();
    return true;
}

void GrowingCaptureText::reserve(std::size_t more)
{
    if (!m_blocks.empty() && m_blocks.back().capacity - m_blocks.back().used >= more)
        return;
    // The open line moves to the new block whole, so that every line lies in one block. The
    // block is at least twice the open line, so a very long line is copied a bounded number
    // of times over its length. The old copy stays where it was (views of it may be held).
    if (!m_blocks.empty())
        m_blocks.back().lines.shrinkToFit(); // its lines are all there
    const std::size_t open = openLength();
    Block block;
    block.capacity = std::max(m_blockSize, 2 * open + more);
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    block.used = open;
    block.start = m_openStart;
    block.firstLine = settledLineCount();
    if (open > 0)
        std::memcpy(block.bytes.get(), m_openData, open);
    m_openData = block.bytes.get();
    m_blocks.push_back(std::move(block));
}

void GrowingCaptureText::settleLine(std::size_t end, std::size_t next)
{
    m_longestSettled = std::max(m_longestSettled, end - m_openStart);
    m_openData += next - m_openStart;
    m_openStart = next;
}

void GrowingCaptureText::indexSettled()
{
    // Every settled byte not yet indexed lies in the last block: a block is only made when
    // bytes arrive, after the ones before were indexed.
    Block& block = m_blocks.back();
    const std::size_t indexed = block.start + block.skip + block.lines.size();
    if (m_openStart > indexed)
        block.lines.append(block.indexed() + block.lines.size(), m_openStart - indexed);
}

const GrowingCaptureText::Cursor& GrowingCaptureText::settledLine(std::size_t index) const
{
    if (m_cursor.valid && m_cursor.line == index)
        return m_cursor;
    if (m_cursor.valid && m_cursor.line + 1 == index) {
        const Block& block = m_blocks[m_cursor.block];
        if (index - block.firstLine < block.lines.lineCount()) {
            m_cursor.span = block.lines.nextLine(block.indexed(), m_cursor.span);
            m_cursor.line = index;
            return m_cursor;
        }
    }
    // The last block whose first line is at most `index`: blocks before it that hold no
    // settled line share its first line.
    const auto after =
        std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                         [](std::size_t i, const Block& b) { return i < b.firstLine; });
    const auto block = after - 1;
    m_cursor.line = index;
    m_cursor.block = static_cast<std::size_t>(block - m_blocks.begin());
    m_cursor.span = block->lines.line(block->indexed(), index - block->firstLine);
    m_cursor.valid = true;
    return m_cursor;
}

std::string_view GrowingCaptureText::line(std::size_t index) const
{
    if (index < settledLineCount()) {
        const Cursor& at = settledLine(index);
        return m_blocks[at.block].view(at.span);
    }
    return {m_openData, openLength() - (m_pendingCr ? 1 : 0)};
}

std::size_t GrowingCaptureText::lineStart(std::size_t index) const
{
    const std::size_t settled = settledLineCount();
    if (index < settled) {
        const Cursor& at = settledLine(index);
        const Block& block = m_blocks[at.block];
        return block.start + block.skip + at.span.start;
    }
    return index == settled ? m_openStart : m_size;
}

std::size_t GrowingCaptureText::lineAt(std::size_t offset) const
{
    const std::size_t settled = settledLineCount();
    if (offset >= m_openStart)
        return openLength() > 0 ? settled : (settled == 0 ? 0 : settled - 1);
    const auto after =
        std::upper_bound(m_blocks.begin(), m_blocks.end(), offset,
                         [](std::size_t at, const Block& b) { return at < b.start; });
    const Block& block = *(after - 1);
    const std::size_t at = offset - block.start;
    if (at < block.skip)
        return block.firstLine - 1; // the LF of a CR LF begun in the block before
    return block.firstLine + block.lines.lineAt(block.indexed(), at - block.skip);
}

std::size_t GrowingCaptureText::longestLineLength() const
{
    return std::max(m_longestSettled, line(settledLineCount()).size());
}

std::vector<std::string_view> GrowingCaptureText::pieces(std::size_t begin, std::size_t end) const
{
    std::vector<std::string_view> result;
    end = std::min(end, m_size);
    if (begin >= end)
        return result;
    auto block = std::upper_bound(m_blocks.begin(), m_blocks.end(), begin,
                                  [](std::size_t at, const Block& b) { return at < b.start; });
    for (--block; block != m_blocks.end() && block->start < end; ++block) {
        const std::size_t blockEnd = block + 1 != m_blocks.end() ? (block + 1)->start : m_size;
        const std::size_t from = std::max(begin, block->start);
        const std::size_t to = std::min(end, blockEnd);
        if (from < to)
            result.emplace_back(block->bytes.get() + (from - block->start), to - from);
    }
    return result;
}

std::size_t GrowingCaptureText::blockBytes() const
{
    std::size_t bytes = 0;
    for (const Block& block : m_blocks)
        bytes += block.capacity;
    return bytes;
}

std::optional<std::size_t> GrowingCaptureText::lastLineHolding(std::string_view text,
                                                               std::size_t first,
                                                               std::size_t last) const
{
    if (first >= last)
        return std::nullopt;
    // The text holds no break, so each occurrence lies within a line, and a line within a run.
    // Forward, which the library's search does fastest, keeping the last occurrence.
    std::optional<std::size_t> found;
    std::size_t runStart = lineStart(first);
    for (const std::string_view run : pieces(runStart, lineStart(last))) {
        for (std::size_t at = run.find(text); at != std::string_view::npos;
             at = run.find(text, at + 1))
            found = runStart + at;
        runStart += run.size();
    }
    if (!found)
        return std::nullopt;
    return lineAt(*found);
}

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
        if (const auto found = lastLineHolding(text, search->searchedLines, lines))
            search->last = found;
        search->searchedLines = lines;
        return search->last;
    }
    // Fewer lines than searched already: the last one found, when it lies among them.
    if (search->last && *search->last < lines)
        return search->last;
    return lastLineHolding(text, 0, lines);
}

std::vector<std::optional<std::size_t>>
GrowingCaptureText::lastLinesHolding(std::span<const std::string_view> texts) const
{
    std::vector<std::optional<std::size_t>> found;
    found.reserve(texts.size());
    const std::size_t settled = settledLineCount();
    const bool open = openLength() > 0;
    for (const std::string_view text : texts) {
        if (open && holds(line(settled), text))
            found.emplace_back(settled);
        else
            found.push_back(lastSettledLineHolding(text, settled));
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
