#include "CaptureSearch.h"

#include "IndexedCaptureLines.h"

#include <algorithm>
#include <string>
#include <vector>

namespace corvane {

namespace {

// Each unit maps to itself: the fold of a search that minds case.
template <typename Fold> const Fold& identityFold()
{
    static const Fold identity = [] {
        Fold fold{};
        for (std::size_t u = 0; u < fold.size(); ++u)
            fold[u] = static_cast<typename Fold::value_type>(u);
        return fold;
    }();
    return identity;
}

} // namespace

template <typename Char>
TextSearch<Char>::TextSearch(View needle, const Fold* fold)
    : m_needle(needle), m_fold(fold ? fold : &identityFold<Fold>())
{
    const std::size_t n = m_needle.size();
    m_skipForward.fill(n);
    m_skipBackward.fill(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        m_skipForward[place(folded(m_needle[i]))] = n - 1 - i;
        m_skipBackward[place(folded(m_needle[n - 1 - i]))] = n - 1 - i;
    }
}

template <typename Char>
std::size_t TextSearch<Char>::forward(View haystack, std::size_t from, std::size_t until) const
{
    const std::size_t n = m_needle.size();
    if (n == 0 || from > haystack.size() || haystack.size() - from < n)
        return npos;
    // Candidate starts run from `from` up to min(until, size - n + 1).
    const std::size_t end = std::min(until, haystack.size() - n + 1);
    const Char* h = haystack.data();
    const Unit last = folded(m_needle[n - 1]);
    for (std::size_t pos = from; pos < end;) {
        const Unit c = folded(h[pos + n - 1]);
        if (c == last) {
            std::size_t i = 0;
            while (i + 1 < n && folded(h[pos + i]) == folded(m_needle[i]))
                ++i;
            if (i + 1 == n)
                return pos;
        }
        pos += m_skipForward[place(c)];
    }
    return npos;
}

template <typename Char>
std::size_t TextSearch<Char>::backward(View haystack, std::size_t before, std::size_t after) const
{
    const std::size_t n = m_needle.size();
    before = std::min(before, haystack.size());
    if (n == 0 || before <= after || haystack.size() < n)
        return npos;
    const Char* h = haystack.data();
    const Unit first = folded(m_needle[0]);
    // Candidate starts run from min(before - 1, size - n) down to `after`.
    std::size_t pos = std::min(before - 1, haystack.size() - n);
    while (pos >= after) {
        const Unit c = folded(h[pos]);
        if (c == first) {
            std::size_t i = 1;
            while (i < n && folded(h[pos + i]) == folded(m_needle[i]))
                ++i;
            if (i == n)
                return pos;
        }
        const std::size_t skip = m_skipBackward[place(c)];
        if (pos < skip)
            return npos;
        pos -= skip;
    }
    return npos;
}

template <typename Char>
std::size_t TextSearch<Char>::nextWrapped(View haystack, std::size_t from) const
{
    const std::size_t found = forward(haystack, from);
    return found != npos ? found : forward(haystack, 0, from);
}

template <typename Char>
std::size_t TextSearch<Char>::previousWrapped(View haystack, std::size_t before) const
{
    const std::size_t found = backward(haystack, before);
    return found != npos ? found : backward(haystack, haystack.size(), before);
}

template class TextSearch<char>;
template class TextSearch<char16_t>;

namespace {

// A run of the capture's bytes and the offset of its first byte.
struct Run
{
    std::size_t offset;
    std::string_view bytes;
};

std::vector<Run> runsOf(const IndexedCaptureLines& text)
{
    std::vector<Run> runs;
    std::size_t offset = 0;
    for (const std::string_view piece : text.pieces(0, text.size())) {
        runs.push_back({offset, piece});
        offset += piece.size();
    }
    return runs;
}

// The bytes [begin, end) in one string: the few around the end of a run.
std::string joined(const IndexedCaptureLines& text, std::size_t begin, std::size_t end)
{
    std::string bytes;
    for (const std::string_view piece : text.pieces(begin, end))
        bytes += piece;
    return bytes;
}

// The searches of TextSearch over the runs of a capture: the first match starting in
// [from, until), the last one starting in [after, before). A match that begins in the last
// length() - 1 bytes of a run ends in a later one; those are looked for in a joined copy of
// the bytes around the run's end.
class RunSearch
{
public:
    RunSearch(const CaptureSearch& search, const IndexedCaptureLines& text)
        : m_search(search), m_text(text), m_runs(runsOf(text)),
          m_reach(search.length() > 0 ? search.length() - 1 : 0)
    {
    }

    std::size_t forward(std::size_t from, std::size_t until) const
    {
        for (std::size_t k = 0; k < m_runs.size(); ++k) {
            const std::size_t begin = m_runs[k].offset;
            const std::size_t end = begin + m_runs[k].bytes.size();
            if (end <= from)
                continue;
            if (begin >= until)
                break;
            const std::size_t stop = std::min(until, end);
            const std::size_t inside =
                m_search.forward(m_runs[k].bytes, std::max(from, begin) - begin, stop - begin);
            if (inside != CaptureSearch::npos)
                return begin + inside;
            const std::size_t tail = tailStart(k, from);
            if (tail < stop) {
                const std::size_t across =
                    m_search.forward(joined(m_text, tail, end + m_reach), 0, stop - tail);
                if (across != CaptureSearch::npos)
                    return tail + across;
            }
        }
        return CaptureSearch::npos;
    }

    std::size_t backward(std::size_t before, std::size_t after) const
    {
        for (std::size_t k = m_runs.size(); k-- > 0;) {
            const std::size_t begin = m_runs[k].offset;
            const std::size_t end = begin + m_runs[k].bytes.size();
            if (begin >= before)
                continue;
            if (end <= after)
                break;
            const std::size_t stop = std::min(before, end);
            const std::size_t tail = tailStart(k, after);
            if (tail < stop) {
                const std::size_t across =
                    m_search.backward(joined(m_text, tail, end + m_reach), stop - tail);
                if (across != CaptureSearch::npos)
                    return tail + across;
            }
            const std::size_t inside =
                m_search.backward(m_runs[k].bytes, stop - begin, std::max(after, begin) - begin);
            if (inside != CaptureSearch::npos)
                return begin + inside;
        }
        return CaptureSearch::npos;
    }

private:
    // Where matches that run on past run k may start (not before `least`); the run's end when
    // none can (the last run, or a text of one byte).
    std::size_t tailStart(std::size_t k, std::size_t least) const
    {
        const std::size_t begin = m_runs[k].offset;
        const std::size_t end = begin + m_runs[k].bytes.size();
        if (k + 1 == m_runs.size())
            return end;
        return std::max({least, begin, end - std::min(end - begin, m_reach)});
    }

    const CaptureSearch& m_search;
    const IndexedCaptureLines& m_text;
    std::vector<Run> m_runs;
    std::size_t m_reach; // how many bytes a match reaches past its first
};

} // namespace

std::size_t nextWrapped(const CaptureSearch& search, const IndexedCaptureLines& text,
                        std::size_t from)
{
    const RunSearch runs(search, text);
    const std::size_t found = runs.forward(from, CaptureSearch::npos);
    return found != CaptureSearch::npos ? found : runs.forward(0, from);
}

std::size_t previousWrapped(const CaptureSearch& search, const IndexedCaptureLines& text,
                            std::size_t before)
{
    const RunSearch runs(search, text);
    const std::size_t found = runs.backward(before, 0);
    return found != CaptureSearch::npos ? found : runs.backward(text.size(), before);
}

std::size_t lineStart(const IndexedCaptureLines& text, std::size_t line)
{
    return text.lineStart(line);
}

LinePosition linePosition(const IndexedCaptureLines& text, std::size_t offset)
{
    if (text.empty())
        return {};
    const std::size_t line = text.lineAt(offset);
    const std::size_t column = offset - text.lineStart(line);
    return {line, std::min(column, text.line(line).size())};
}

} // namespace corvane
