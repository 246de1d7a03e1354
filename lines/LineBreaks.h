#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define CORVANE_HAVE_SSE2 1
#endif

// Finding the CR and LF bytes of a capture quickly: thirty-two bytes at a time with AVX2 where
// the processor has it (chosen at run time), sixteen with SSE2 (every x86-64 processor has
// it), eight at a time in plain C++ elsewhere. All give the same answers; the slower versions
// are kept callable so that tests can compare them.
namespace corvane::linebreaks {

// Whether this processor (and system) runs AVX2 code; asked once.
bool haveAvx2();

// The AVX2 scans (LineBreaksAvx2.cpp, the one file compiled for AVX2). Call them only when
// haveAvx2() says so; where the compiler cannot build them they are the plain scans.
std::size_t countLineBreaksAvx2(const unsigned char* p, std::size_t size);
// One mask per 64-byte block at p: bit k is set when byte k of the block is a CR or LF.
void breakMasksAvx2(const unsigned char* p, std::size_t blocks, std::uint64_t* masks);
// The same for the bytes that end a line (an LF, or a CR not followed by an LF). Reads the
// byte after the last block, which must exist.
void lineEndMasksAvx2(const unsigned char* p, std::size_t blocks, std::uint64_t* masks);

namespace detail {

constexpr std::uint64_t ones = 0x0101010101010101u;

// The high bit of every byte of `word` equal to `c`, and no other bit. No carry crosses a byte.
inline std::uint64_t bytesEqual(std::uint64_t word, unsigned char c)
{
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t v = word ^ (ones * c);
    return ~(((v & lows) + lows) | v | lows);
}

// The number of high bits set in a word of byte flags.
inline std::size_t countFlags(std::uint64_t bits)
{
    return static_cast<std::size_t>(((bits >> 7) * ones) >> 56);
}

} // namespace detail

// The high bit of every byte of `word` that is a CR or LF, and no other bit.
inline std::uint64_t breakBits(std::uint64_t word)
{
    return detail::bytesEqual(word, '\n') | detail::bytesEqual(word, '\r');
}

// Eight bytes with the first one in the lowest bits, on any byte order.
inline std::uint64_t loadWord(const unsigned char* p)
{
    std::uint64_t word;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, p, sizeof word);
    } else {
        word = 0;
        for (int k = 7; k >= 0; --k)
            word = (word << 8) | p[k];
    }
    return word;
}

inline bool isBreak(unsigned char c)
{
    return c == '\n' || c == '\r';
}

template <class Found>
void forEachBreakPlain(const unsigned char* p, std::size_t size, Found&& found)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        for (std::uint64_t bits = breakBits(loadWord(p + i)); bits != 0; bits &= bits - 1)
            found(i + static_cast<std::size_t>(std::countr_zero(bits)) / 8);
    }
    for (; i < size; ++i) {
        if (isBreak(p[i]))
            found(i);
    }
}

// A CR followed by an LF makes one break with it; the LF is the one counted.
inline bool endsLine(const unsigned char* p, std::size_t i, std::size_t size)
{
    return p[i] == '\n' || (p[i] == '\r' && (i + 1 == size || p[i + 1] != '\n'));
}

inline std::size_t countLineBreaksPlain(const unsigned char* p, std::size_t size)
{
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 9 <= size; i += 8) {
        const std::uint64_t word = loadWord(p + i);
        const std::uint64_t lf = detail::bytesEqual(word, '\n');
        const std::uint64_t lfNext = detail::bytesEqual(loadWord(p + i + 1), '\n');
        count += detail::countFlags(lf | (detail::bytesEqual(word, '\r') & ~lfNext));
    }
    for (; i < size; ++i)
        count += endsLine(p, i, size);
    return count;
}

// Calls found(i) for every byte that ends a line: an LF, or a CR not followed by an LF. The
// next line starts at i + 1.
template <class Found>
void forEachLineEndPlain(const unsigned char* p, std::size_t size, Found&& found)
{
    std::size_t i = 0;
    for (; i + 9 <= size; i += 8) {
        const std::uint64_t word = loadWord(p + i);
        const std::uint64_t lfNext = detail::bytesEqual(loadWord(p + i + 1), '\n');
        for (std::uint64_t bits =
                 detail::bytesEqual(word, '\n') | (detail::bytesEqual(word, '\r') & ~lfNext);
             bits != 0; bits &= bits - 1)
            found(i + static_cast<std::size_t>(std::countr_zero(bits)) / 8);
    }
    for (; i < size; ++i) {
        if (endsLine(p, i, size))
            found(i);
    }
}

// The first byte at or after `from` that ends a line, or `size` when none does: sixty-four
// bytes a step with SSE2 (a row of a million-row table and a row of 100 MB alike), eight in
// plain C++.
inline std::size_t nextLineEnd(const unsigned char* p, std::size_t size, std::size_t from);

namespace detail {

// Runs `masksOf` over as many whole 64-byte blocks as fit (leaving `readAhead` bytes after
// them), a few kilobytes of masks at a time, and calls found(i) for every bit set. Returns
// where the blocks stopped: the caller scans the rest.
template <class MasksOf, class Found>
std::size_t forEachMaskedByte(MasksOf masksOf, std::size_t readAhead, const unsigned char* p,
                              std::size_t size, Found& found)
{
    constexpr std::size_t chunk = 64;
    std::uint64_t masks[chunk];
    std::size_t i = 0;
    while (i + 64 + readAhead <= size) {
        const std::size_t whole = (size - i - readAhead) / 64;
        const std::size_t blocks = whole < chunk ? whole : chunk;
        masksOf(p + i, blocks, masks);
        for (std::size_t b = 0; b < blocks; ++b) {
            for (std::uint64_t bits = masks[b]; bits != 0; bits &= bits - 1)
                found(i + b * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
        i += blocks * 64;
    }
    return i;
}

} // namespace detail

template <class Found>
void forEachBreakAvx2(const unsigned char* p, std::size_t size, Found&& found)
{
    const std::size_t done = detail::forEachMaskedByte(breakMasksAvx2, 0, p, size, found);
    forEachBreakPlain(p + done, size - done, [&](std::size_t at) { found(done + at); });
}

template <class Found>
void forEachLineEndAvx2(const unsigned char* p, std::size_t size, Found&& found)
{
    const std::size_t done = detail::forEachMaskedByte(lineEndMasksAvx2, 1, p, size, found);
    forEachLineEndPlain(p + done, size - done, [&](std::size_t at) { found(done + at); });
}

#if defined(CORVANE_HAVE_SSE2)

// One bit per byte of the sixteen at p: set for a CR or LF.
inline std::uint64_t breakMask16(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
}

template <class Found>
void forEachBreakSse2(const unsigned char* p, std::size_t size, Found&& found)
{
    std::size_t i = 0;
    // Sixty-four bytes a step: a capture line is about that long, so most steps find one.
    for (; i + 64 <= size; i += 64) {
        std::uint64_t bits = breakMask16(p + i) | breakMask16(p + i + 16) << 16 |
                             breakMask16(p + i + 32) << 32 | breakMask16(p + i + 48) << 48;
        for (; bits != 0; bits &= bits - 1)
            found(i + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    forEachBreakPlain(p + i, size - i, [&](std::size_t at) { found(i + at); });
}

// One bit per byte of the sixteen at p: set for a byte that ends a line. Reads p[16].
inline std::uint64_t lineEndMask16(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i ends = _mm_or_si128(
        _mm_cmpeq_epi8(v, lf),
        _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(ends));
}

template <class Found>
void forEachLineEndSse2(const unsigned char* p, std::size_t size, Found&& found)
{
    std::size_t i = 0;
    for (; i + 65 <= size; i += 64) {
        std::uint64_t bits = lineEndMask16(p + i) | lineEndMask16(p + i + 16) << 16 |
                             lineEndMask16(p + i + 32) << 32 | lineEndMask16(p + i + 48) << 48;
        for (; bits != 0; bits &= bits - 1)
            found(i + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    forEachLineEndPlain(p + i, size - i, [&](std::size_t at) { found(i + at); });
}

inline std::size_t countLineBreaksSse2(const unsigned char* p, std::size_t size)
{
    std::size_t count = 0;
    std::size_t i = 0;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (i + 17 <= size) {
        // Per-byte counters, summed before any of them can pass 255.
        __m128i counters = _mm_setzero_si128();
        const std::size_t stop = i + 255 * 16 + 1 < size ? i + 255 * 16 + 1 : size;
        for (; i + 17 <= stop; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i ends =
                _mm_or_si128(_mm_cmpeq_epi8(v, lf),
                             _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(v, cr)));
            counters = _mm_sub_epi8(counters, ends);
        }
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    for (; i < size; ++i)
        count += endsLine(p, i, size);
    return count;
}

#endif

inline std::size_t nextLineEnd(const unsigned char* p, std::size_t size, std::size_t from)
{
    std::size_t i = from;
#if defined(CORVANE_HAVE_SSE2)
    for (; i + 65 <= size; i += 64) {
        const std::uint64_t bits = lineEndMask16(p + i) | lineEndMask16(p + i + 16) << 16 |
                                   lineEndMask16(p + i + 32) << 32 |
                                   lineEndMask16(p + i + 48) << 48;
        if (bits != 0)
            return i + static_cast<std::size_t>(std::countr_zero(bits));
    }
#endif
    for (; i + 9 <= size; i += 8) {
        const std::uint64_t word = loadWord(p + i);
        const std::uint64_t lfNext = detail::bytesEqual(loadWord(p + i + 1), '\n');
        const std::uint64_t bits =
            detail::bytesEqual(word, '\n') | (detail::bytesEqual(word, '\r') & ~lfNext);
        if (bits != 0)
            return i + static_cast<std::size_t>(std::countr_zero(bits)) / 8;
    }
    for (; i < size; ++i) {
        if (endsLine(p, i, size))
            return i;
    }
    return size;
}

// Calls found(i) for every CR or LF byte, in order.
template <class Found> void forEachBreak(const unsigned char* p, std::size_t size, Found&& found)
{
    if (haveAvx2())
        return forEachBreakAvx2(p, size, found);
#if defined(CORVANE_HAVE_SSE2)
    forEachBreakSse2(p, size, found);
#else
    forEachBreakPlain(p, size, found);
#endif
}

// Calls found(i) for every byte that ends a line, in order: every LF, and every CR not
// followed by an LF.
template <class Found> void forEachLineEnd(const unsigned char* p, std::size_t size, Found&& found)
{
    if (haveAvx2())
        return forEachLineEndAvx2(p, size, found);
#if defined(CORVANE_HAVE_SSE2)
    forEachLineEndSse2(p, size, found);
#else
    forEachLineEndPlain(p, size, found);
#endif
}

// The number of line breaks: every LF, and every CR not followed by an LF.
inline std::size_t countLineBreaks(const unsigned char* p, std::size_t size)
{
    if (haveAvx2())
        return countLineBreaksAvx2(p, size);
#if defined(CORVANE_HAVE_SSE2)
    return countLineBreaksSse2(p, size);
#else
    return countLineBreaksPlain(p, size);
#endif
}

} // namespace corvane::linebreaks
