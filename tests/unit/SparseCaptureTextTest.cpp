#include "SparseCaptureText.h"
#include "CaptureReader.h"
#include "CaptureText.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using corvane::CaptureText;
using corvane::SparseCaptureText;

namespace {

// Lines in the order given by `order`, as copies (a line's view is only valid while its text
// lives).
std::vector<std::string> linesIn(const corvane::CaptureLines& text,
                                 const std::vector<std::size_t>& order)
{
    std::vector<std::string> lines;
    for (const std::size_t i : order)
        lines.emplace_back(text.line(i));
    return lines;
}

std::vector<std::size_t> forwards(std::size_t count)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i)
        order.push_back(i);
    return order;
}

// The same capture read both ways must have the same lines, however they are visited: in
// order, backwards, and after searches that leave known lines behind.
void expectSameLines(std::string_view bytes, const std::string& what)
{
    const CaptureText full = CaptureText::fromBytes(bytes);
    const SparseCaptureText sparse = SparseCaptureText::fromBytes(bytes);
    ASSERT_EQ(sparse.lineCount(), full.lineCount()) << what;
    const std::vector<std::size_t> order = forwards(full.lineCount());
    const std::vector<std::size_t> backwards(order.rbegin(), order.rend());
    for (const char* mark : {"waf#", "Optical", "x", "\r", "", "not there"})
        ASSERT_EQ(sparse.lastLineContaining(mark), full.lastLineContaining(mark))
            << what << ", mark " << mark;
    EXPECT_EQ(linesIn(sparse, order), linesIn(full, order)) << what;
    EXPECT_EQ(linesIn(sparse, backwards), linesIn(full, backwards)) << what;
}

struct SparseCase
{
    const char* name;
    std::string bytes;
};

class SparseLines : public testing::TestWithParam<SparseCase>
{
};

} // namespace

TEST_P(SparseLines, MatchTheFullIndex)
{
    expectSameLines(GetParam().bytes, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, SparseLines,
    testing::Values(
        SparseCase{"empty", ""}, SparseCase{"one_break", "\r\n"}, SparseCase{"lone_cr", "\r"},
        SparseCase{"lone_lf", "\n"}, SparseCase{"no_break", "waf# Optical x"},
        SparseCase{"header_first_line", "waf#\r\n 1 2\r\nOptical (a) 5"},
        SparseCase{"cr_cr_lf", "a\r\r\nwaf#\r\r\n 1\r\n\r"},
        SparseCase{"mixed_breaks", "a\rb\nc\r\nwaf#\n\rOptical\r\r\n x\n"},
        SparseCase{"nul_bytes", std::string("\0waf#\0\r\n\0 1\0\r\nOptical\0", 22)},
        SparseCase{"break_at_end", "x\r\nwaf#\r\n 1 2\r\n"},
        // A line longer than the blocks in which the start of a found line is looked for.
        SparseCase{"long_line_before_mark", "a\r\n" + std::string(10'000, 'y') + "waf#\r\n 1"},
        SparseCase{"long_line_with_breaks_behind",
                   repeated("q\r\n", 3000) + std::string(9'000, 'y') + "Optical\r\nz"}),
    [](const testing::TestParamInfo<SparseCase>& info) { return std::string(info.param.name); });

// The start of a found line is looked for backward, a few kilobytes at a time: a CR LF, a lone
// CR or an LF at every place around a block's edge still starts the line at the right byte.
TEST(SparseCaptureText, FoundLineStartsAtEveryBreakNearABlockEdge)
{
    for (const std::string_view brk : {"\r\n", "\r", "\n", "\r\r\n", "\n\r"}) {
        for (std::size_t back = 4090; back <= 4102; ++back) {
            std::string bytes = "head\r\n" + std::string(9'000, 'y') + "waf# tail\r\n 1 2\r\n";
            const std::size_t mark = bytes.find("waf#");
            bytes.replace(mark - back, brk.size(), brk);
            expectSameLines(bytes, "break " + std::to_string(brk.size()) + " bytes, " +
                                       std::to_string(back) + " before the mark");
        }
    }
}

// Every length up to 200 of text full of breaks and marks, and the mark at each place.
TEST(SparseCaptureText, RandomCapturesMatchTheFullIndex)
{
    static constexpr std::string_view pieces[] = {
        "\r", "\n", "\r\n", " ", "a", "waf#", "Optical", std::string_view("\0", 1)};
    std::uint64_t seed = 12345;
    for (std::size_t size = 0; size <= 200; ++size) {
        std::string bytes;
        while (bytes.size() < size) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            bytes += pieces[(seed >> 33) % std::size(pieces)];
        }
        bytes.resize(size);
        expectSameLines(bytes, "size " + std::to_string(size));
    }
}

namespace {

void expectSameLoad(const corvane::LoadResult& sparse, const corvane::LoadResult& full,
                    const std::string& what)
{
    EXPECT_EQ(sparse.outcome, full.outcome) << what;
    EXPECT_EQ(sparse.headerLine, full.headerLine) << what;
    EXPECT_EQ(sparse.opticalOffset, full.opticalOffset) << what;
    EXPECT_EQ(sparse.opticalSource, full.opticalSource) << what;
    EXPECT_EQ(sparse.opticalToken, full.opticalToken) << what;
    EXPECT_EQ(sparse.scrollLines, full.scrollLines) << what;
    ASSERT_EQ(sparse.error.has_value(), full.error.has_value()) << what;
    if (full.error) {
        EXPECT_EQ(sparse.error->message(), full.error->message()) << what;
    }
    ASSERT_EQ(sparse.rows.size(), full.rows.size()) << what;
    for (std::size_t i = 0; i < full.rows.size(); ++i) {
        EXPECT_EQ(sparse.rows[i].slot, full.rows[i].slot) << what << ", row " << i;
        EXPECT_EQ(sparse.rows[i].calc, full.rows[i].calc) << what << ", row " << i;
        EXPECT_EQ(sparse.rows[i].meas, full.rows[i].meas) << what << ", row " << i;
        EXPECT_EQ(sparse.rows[i].thick, full.rows[i].thick) << what << ", row " << i;
    }
}

} // namespace

// The reader gives the same result from either text, with and without an offset carried over,
// on every fixture capture.
TEST(SparseCaptureText, EveryFixtureLoadsAsFromTheFullIndex)
{
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_FIXTURES)) {
        const std::filesystem::path path = entry.path();
        const CaptureText full = CaptureText::fromFile(path);
        const SparseCaptureText sparse = SparseCaptureText::fromFile(path);
        EXPECT_EQ(sparse.bytes(), full.bytes()) << path;
        for (const corvane::ReaderState carried :
             {corvane::ReaderState{}, corvane::ReaderState{77, 9}})
            expectSameLoad(corvane::loadCapture(sparse, carried),
                           corvane::loadCapture(full, carried), path.filename().string());
        ++files;
    }
    EXPECT_GE(files, 10u);
}

// A capture without a mapping header is read once: the backward search that finds no header
// counts the line ends on the way, a window (1 MiB) at a time. A break of any kind lying across
// a window's edge still counts once: the line count, the lines and the line number of a bad
// "Optical" line near the end (found from that count) are those of the full index.
TEST(SparseCaptureText, SearchThatFindsNothingCountsTheLines)
{
    constexpr std::size_t mib = std::size_t{1} << 20;
    std::string chatter;
    while (chatter.size() < 3 * mib)
        chatter += "[00000001.000] MOT X axis: target 1 actual 2 err 0\r\n";
    for (const std::string_view tail :
         {std::string_view("A14 idle"), std::string_view("Optical (x)\r\nA14 idle\r\n")}) {
        const std::string base = chatter + std::string(tail);
        // The first window starts 1 MiB before the end; the next one overlaps it by one byte
        // less than the longest text searched for ("Optical").
        for (const std::size_t edge : {base.size() - mib, base.size() - 2 * mib + 6}) {
            for (const std::string_view brk : {"\r\n", "\r", "\n", "\r\r\n", "\n\r"}) {
                for (std::size_t back = 0; back <= 3; ++back) {
                    std::string bytes = base;
                    bytes.replace(edge - back, brk.size(), brk);
                    const std::string what = "edge " + std::to_string(edge) + ", break of " +
                                             std::to_string(brk.size()) + " bytes " +
                                             std::to_string(back) + " before it";
                    const CaptureText full = CaptureText::fromBytes(bytes);
                    const SparseCaptureText sparse = SparseCaptureText::fromBytes(bytes);
                    expectSameLoad(corvane::loadCapture(sparse, {}), corvane::loadCapture(full, {}),
                                   what);
                    ASSERT_EQ(sparse.lineCount(), full.lineCount()) << what;
                    const std::size_t near = full.lineAt(edge);
                    for (std::size_t i = near > 2 ? near - 2 : 0;
                         i < std::min(near + 3, full.lineCount()); ++i)
                        ASSERT_EQ(sparse.line(i), full.line(i)) << what << ", line " << i;
                }
            }
        }
    }
}

// Several texts are searched in one pass over a capture of a few windows; each answer is the
// last line holding that text, whichever of them is missing, repeated, empty, holds a break,
// or lies windows before the others.
TEST(SparseCaptureText, LastLinesOfSeveralTextsInOnePass)
{
    std::string bytes = "A14 start\r\nOptical (a) 1\r\n";
    while (bytes.size() < (std::size_t{5} << 19))
        bytes += "[00000001.000] MOT X axis: target 1 actual 2 err 0\r\n";
    bytes += "waf# 1\r\n 1 2\r\nOptical (b) 2\nwaf# 2\r\n 3 4\r\nend";
    const CaptureText full = CaptureText::fromBytes(bytes);
    const std::vector<std::vector<std::string_view>> lists = {
        {"waf#", "Optical"}, {"Optical", "waf#"},       {"waf#", "missing"},
        {"missing", "A14"},  {"waf#", "waf#"},          {"", "Optical"},
        {"\r\n", "end"},     {"Optical (a)", "waf# 2"}, {"A14", "MOT", "err 0\r"}};
    for (const auto& texts : lists) {
        const SparseCaptureText sparse = SparseCaptureText::fromBytes(bytes);
        const auto fromFull = full.lastLinesContaining(texts);
        const auto fromSparse = sparse.lastLinesContaining(texts);
        ASSERT_EQ(fromFull.size(), texts.size());
        ASSERT_EQ(fromSparse.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::optional<std::size_t> expected =
                texts[i].empty() ? std::optional<std::size_t>(full.lineCount() - 1)
                                 : lastLineByLines(full, texts[i]);
            EXPECT_EQ(fromFull[i], expected) << texts[0] << ", " << texts[1] << ": " << i;
            EXPECT_EQ(fromSparse[i], expected) << texts[0] << ", " << texts[1] << ": " << i;
        }
        EXPECT_EQ(sparse.lineCount(), full.lineCount());
    }
}
