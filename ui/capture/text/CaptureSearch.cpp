#include "CaptureSearch.h"

#include "CaptureText.h"

#include <algorithm>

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

std::size_t lineStart(const CaptureText& text, std::size_t line)
{
    return static_cast<std::size_t>(text.line(line).data() - text.bytes().data());
}

LinePosition linePosition(const CaptureText& text, std::size_t offset)
{
    if (text.empty())
        return {};
    const std::size_t line = text.lineAt(offset);
    const std::size_t column = offset - lineStart(text, line);
    return {line, std::min(column, text.line(line).size())};
}

} // namespace corvane
