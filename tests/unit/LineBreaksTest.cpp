#include "LineBreaks.h"
#include "CaptureText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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
    std::string crlf;
    for (int i = 0; i < 40'000; ++i)
        crlf += "\r\n";
    const auto* p = reinterpret_cast<const unsigned char*>(crlf.data());
    EXPECT_EQ(lb::countLineBreaks(p, crlf.size()), 40'000u);
    EXPECT_EQ(corvane::CaptureText::fromBytes(crlf).lineCount(), 40'000u);
}
