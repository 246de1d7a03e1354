#include "LineBreaks.h"
#include "CaptureText.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lb = corvane::linebreaks;

namespace {

// Bytes rich in CR, LF, NUL and 8-bit values, from a fixed seed.
std::string noisyBytes(std::size_t size, std::uint64_t seed)
{
    static constexpr unsigned char alphabet[] = {'\r', '\n', '\r', '\n', 'a',  ' ',
                                                 0,    0x8A, 0x8D, 0x0B, 0x0C, 0xFF};
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        c = static_cast<char>(alphabet[(seed >> 33) % sizeof alphabet]);
    }
    return bytes;
}

std::vector<std::size_t> breaksByByte(const std::string& bytes)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n')
            found.push_back(i);
    }
    return found;
}

std::size_t lineBreaksByByte(const std::string& bytes)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        count += bytes[i] == '\n' ||
                 (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    return count;
}

template <class ForEach> std::vector<std::size_t> collect(const std::string& bytes, ForEach forEach)
{
    std::vector<std::size_t> found;
    forEach(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
            [&](std::size_t i) { found.push_back(i); });
    return found;
}

} // namespace

// Every length up to a few blocks, so that each break lands on every position of a word, of a
// sixteen-byte block and of a step, and on the tails.
TEST(LineBreaks, FastAndPlainScansAgreeWithByteByByte)
{
    for (std::size_t size = 0; size <= 300; ++size) {
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            const std::string bytes = noisyBytes(size, seed * 7919 + size);
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
            const auto expected = breaksByByte(bytes);
            ASSERT_EQ(collect(bytes, [](auto... a) { lb::forEachBreak(a...); }), expected)
                << "size " << size;
            ASSERT_EQ(collect(bytes, [](auto... a) { lb::forEachBreakPlain(a...); }), expected)
                << "size " << size;
            ASSERT_EQ(lb::countLineBreaks(p, size), lineBreaksByByte(bytes)) << "size " << size;
            ASSERT_EQ(lb::countLineBreaksPlain(p, size), lineBreaksByByte(bytes))
                << "size " << size;
        }
    }
}

// A CR LF split across the edge of a word or block is one break.
TEST(LineBreaks, CrLfAcrossBlockEdgesIsOneBreak)
{
    for (std::size_t at = 0; at < 80; ++at) {
        std::string bytes(96, 'x');
        bytes[at] = '\r';
        bytes[at + 1] = '\n';
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        EXPECT_EQ(lb::countLineBreaks(p, bytes.size()), 1u) << "at " << at;
        EXPECT_EQ(lb::countLineBreaksPlain(p, bytes.size()), 1u) << "at " << at;
        const corvane::CaptureText text = corvane::CaptureText::fromBytes(bytes);
        ASSERT_EQ(text.lineCount(), 2u) << "at " << at;
        EXPECT_EQ(text.line(0).size(), at);
        EXPECT_EQ(text.line(1).size(), 96 - at - 2);
    }
}

// More than 255 breaks in a row: the per-byte counters are summed before they overflow.
TEST(LineBreaks, LongRunsOfBreaksAreCountedInFull)
{
    for (const std::string& bytes : {std::string(70'000, '\n'), std::string(70'001, '\r')}) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        EXPECT_EQ(lb::countLineBreaks(p, bytes.size()), bytes.size());
        EXPECT_EQ(lb::countLineBreaksPlain(p, bytes.size()), bytes.size());
        EXPECT_EQ(corvane::CaptureText::fromBytes(bytes).lineCount(), bytes.size());
    }
    const std::string crlf = repeated("\r\n", 40'000);
    const auto* p = reinterpret_cast<const unsigned char*>(crlf.data());
    EXPECT_EQ(lb::countLineBreaks(p, crlf.size()), 40'000u);
    EXPECT_EQ(corvane::CaptureText::fromBytes(crlf).lineCount(), 40'000u);
}

namespace {

// Every scan of one kind, by name: the plain, SSE2 and (where the processor runs it) AVX2
// versions, and the one chosen at run time.
struct Variant
{
    const char* name;
    std::vector<std::size_t> (*breaks)(const std::string&);
    std::vector<std::size_t> (*lineEnds)(const std::string&);
    std::size_t (*count)(const unsigned char*, std::size_t);
};

const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

template <class Scan> std::vector<std::size_t> positions(const std::string& bytes, Scan scan)
{
    std::vector<std::size_t> found;
    scan(bytesOf(bytes), bytes.size(), [&](std::size_t i) { found.push_back(i); });
    return found;
}

#define CORVANE_SCAN(fn)                                                                           \
    [](const std::string& s) { return positions(s, [](auto... a) { fn(a...); }); }

std::vector<Variant> variants()
{
    std::vector<Variant> all
    {
        {"plain", CORVANE_SCAN(lb::forEachBreakPlain), CORVANE_SCAN(lb::forEachLineEndPlain),
         lb::countLineBreaksPlain},
#if defined(CORVANE_HAVE_SSE2)
            {"sse2", CORVANE_SCAN(lb::forEachBreakSse2), CORVANE_SCAN(lb::forEachLineEndSse2),
             lb::countLineBreaksSse2},
#endif
            {"chosen", CORVANE_SCAN(lb::forEachBreak), CORVANE_SCAN(lb::forEachLineEnd),
             lb::countLineBreaks},
    };
    if (lb::haveAvx2())
        all.push_back({"avx2", CORVANE_SCAN(lb::forEachBreakAvx2),
                       CORVANE_SCAN(lb::forEachLineEndAvx2), lb::countLineBreaksAvx2});
    return all;
}

#undef CORVANE_SCAN

std::vector<std::size_t> lineEndsByByte(const std::string& bytes)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            found.push_back(i);
    }
    return found;
}

// Checks every variant against the byte-by-byte answer for `bytes`.
void expectAllVariantsAgree(const std::string& bytes, const std::string& what)
{
    const auto breaks = breaksByByte(bytes);
    const auto ends = lineEndsByByte(bytes);
    std::vector<std::size_t> stepped; // one line end after another, as a reader walks lines
    for (std::size_t at = lb::nextLineEnd(bytesOf(bytes), bytes.size(), 0); at < bytes.size();
         at = lb::nextLineEnd(bytesOf(bytes), bytes.size(), at + 1))
        stepped.push_back(at);
    EXPECT_EQ(stepped, ends) << "nextLineEnd, " << what;
    for (const Variant& v : variants()) {
        EXPECT_EQ(v.breaks(bytes), breaks) << v.name << ", " << what;
        EXPECT_EQ(v.lineEnds(bytes), ends) << v.name << ", " << what;
        EXPECT_EQ(v.count(bytesOf(bytes), bytes.size()), ends.size()) << v.name << ", " << what;
    }
}

// `size` bytes of 'x' with `text` written at `at`.
std::string placed(std::size_t size, std::size_t at, std::string_view text)
{
    std::string bytes(size, 'x');
    bytes.replace(at, text.size(), text);
    return bytes;
}

struct ScanCase
{
    const char* name;
    std::string bytes;
};

class EveryScan : public testing::TestWithParam<ScanCase>
{
};

} // namespace

TEST_P(EveryScan, AgreesWithByteByByte)
{
    expectAllVariantsAgree(GetParam().bytes, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, EveryScan,
    testing::Values(
        ScanCase{"empty", ""}, ScanCase{"lone_cr", "\r"}, ScanCase{"lone_lf", "\n"},
        ScanCase{"cr_lf_only", "\r\n"},
        // The CR on the last byte of a 16-, 32- or 64-byte block and its LF on the next one.
        ScanCase{"cr_lf_across_16", placed(100, 15, "\r\n")},
        ScanCase{"cr_lf_across_32", placed(100, 31, "\r\n")},
        ScanCase{"cr_lf_across_64", placed(200, 63, "\r\n")},
        ScanCase{"cr_lf_across_128", placed(200, 127, "\r\n")},
        // The AVX2 scan takes a few kilobytes of blocks at a time.
        ScanCase{"cr_lf_across_4096", placed(9000, 4095, "\r\n")},
        ScanCase{"cr_before_lf_of_next_chunk", placed(9000, 4095, "\r\r\n")},
        // A CR as the last byte ends a line; one before the last block is read ahead of it.
        ScanCase{"cr_last_of_64", placed(64, 63, "\r")},
        ScanCase{"cr_last_of_65", placed(65, 64, "\r")},
        ScanCase{"cr_last_of_129", placed(129, 128, "\r")},
        ScanCase{"cr_at_64_of_65", placed(65, 63, "\r")},
        ScanCase{"cr_cr_lf", placed(100, 30, "\r\r\n")}, ScanCase{"lf_cr", placed(100, 31, "\n\r")},
        ScanCase{"nul_bytes", placed(130, 62, std::string_view("\0\r\n\0\r\0\n\0", 8))},
        ScanCase{"all_nul", std::string(200, '\0')},
        ScanCase{"high_bytes_like_breaks", placed(130, 40, "\x8A\x8D\x0A\x0D\xFF\x8D\x0A")},
        // More breaks in a row than an 8-bit counter holds.
        ScanCase{"many_lf", std::string(9000, '\n')}, ScanCase{"many_cr", std::string(9001, '\r')},
        ScanCase{"many_cr_lf", repeated("\r\n", 4500)}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Every length from 0 to 200 of break-heavy bytes, and a few longer ones.
TEST(LineBreaks, EveryVariantAgreesOnRandomBreakHeavyText)
{
    for (std::size_t size = 0; size <= 200; ++size) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed)
            expectAllVariantsAgree(noisyBytes(size, seed * 104729 + size),
                                   "size " + std::to_string(size));
    }
    for (const std::size_t size : {4095u, 4096u, 4097u, 4161u, 12'345u})
        expectAllVariantsAgree(noisyBytes(size, size), "size " + std::to_string(size));
}

// The chosen scan is the AVX2 one wherever the processor has it; say so when it has not, so a
// run that never tried AVX2 cannot pass for one that did.
TEST(LineBreaks, ReportsWhetherAvx2WasTried)
{
    if (!lb::haveAvx2())
        GTEST_SKIP() << "this processor has no AVX2: the AVX2 scans were not run";
    SUCCEED();
}
