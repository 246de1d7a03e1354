// The AVX2 scans of LineBreaks.h. Only the functions here are compiled for AVX2 (through the
// target attribute), so the rest of the program runs on any x86-64 processor; callers ask
// haveAvx2() first.
#include "LineBreaks.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANE_BUILD_AVX2 1
#include <immintrin.h>
#endif

namespace corvane::linebreaks {

#if defined(CORVANE_BUILD_AVX2)

namespace {

// The bytes of the 32 at p that end a line; reads p[32].
__attribute__((target("avx2"))) inline __m256i lineEnds32(const unsigned char* p)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    // A CR counts only where the byte one further along is not an LF, so CR LF sets just the LF's
    // byte. Matching bytes become 0xFF, which is -1 as a signed byte.
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, lf),
                           _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf),
                                               _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))));
}

__attribute__((target("avx2"))) inline std::uint64_t bitsOf(__m256i bytes)
{
    // The mask comes back as a signed int. Without the cast to 32 unsigned bits, a hit in byte 31
    // would sign-extend and set all the upper 32 bits.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

} // namespace

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

__attribute__((target("avx2"))) std::size_t countLineBreaksAvx2(const unsigned char* p,
                                                                std::size_t size)
{
    std::size_t count = 0;
    std::size_t i = 0;
    // Each step takes 32 bytes and looks at one more, hence 33.
    while (i + 33 <= size) {
        // Per-byte counters, summed before any of them can pass 255.
        __m256i counters = _mm256_setzero_si256();
        // At most 255 steps before the counters are summed; the extra 1 is the byte read ahead, so
        // the last step starts at i + 254 * 32.
        const std::size_t stop = i + 255 * 32 + 1 < size ? i + 255 * 32 + 1 : size;
        // Subtracting -1 adds one to the counter of each byte position that ends a line.
        for (; i + 33 <= stop; i += 32)
            counters = _mm256_sub_epi8(counters, lineEnds32(p + i));
        // Adds up each group of eight counters into its own 64-bit lane, at most 8 * 255 = 2040
        // per lane.
        const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
        count += static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
    }
    // At most 32 bytes are left. A CR just before them has already been checked against their
    // first byte, so a CR LF split here counts once, and a CR at the very end counts as a break.
    return count + countLineBreaksPlain(p + i, size - i);
}

__attribute__((target("avx2"))) void breakMasksAvx2(const unsigned char* p, std::size_t blocks,
                                                    std::uint64_t* masks)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    for (std::size_t b = 0; b < blocks; ++b, p += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        masks[b] = bitsOf(_mm256_or_si256(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(low, cr))) |
                   bitsOf(_mm256_or_si256(_mm256_cmpeq_epi8(high, lf), _mm256_cmpeq_epi8(high, cr)))
                       << 32;
    }
}

__attribute__((target("avx2"))) void lineEndMasksAvx2(const unsigned char* p, std::size_t blocks,
                                                      std::uint64_t* masks)
{
    for (std::size_t b = 0; b < blocks; ++b, p += 64)
        masks[b] = bitsOf(lineEnds32(p)) | bitsOf(lineEnds32(p + 32)) << 32;
}

#else

// No AVX2 to build: the same answers from the plain scans, never chosen at run time.

bool haveAvx2()
{
    return false;
}

std::size_t countLineBreaksAvx2(const unsigned char* p, std::size_t size)
{
    return countLineBreaksPlain(p, size);
}

void breakMasksAvx2(const unsigned char* p, std::size_t blocks, std::uint64_t* masks)
{
    // The scan below only sets bits, and callers reuse the array from one run of blocks to the
    // next.
    for (std::size_t b = 0; b < blocks; ++b)
        masks[b] = 0;
    // Byte 70, for example, sets bit 6 of masks[1].
    forEachBreakPlain(p, blocks * 64,
                      [&](std::size_t i) { masks[i / 64] |= std::uint64_t{1} << (i % 64); });
}

void lineEndMasksAvx2(const unsigned char* p, std::size_t blocks, std::uint64_t* masks)
{
    for (std::size_t b = 0; b < blocks; ++b)
        masks[b] = 0;
    // The scan includes the byte after the last block, so that a CR ending that block is judged by
    // what follows it.
    forEachLineEndPlain(p, blocks * 64 + 1, [&](std::size_t i) {
        // That extra byte may end a line itself; with one block it would be i = 64 and write to
        // masks[1], past the end.
        if (i < blocks * 64)
            masks[i / 64] |= std::uint64_t{1} << (i % 64);
    });
}

#endif

} // namespace corvane::linebreaks
