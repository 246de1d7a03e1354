// The line scans one by one on a synthetic capture already in memory (100 MB; the index also
// at 1 GB), in bytes per second: every variant of finding breaks, counting them and writing
// line starts, and the index the window builds. Two ways of building the index in one pass
// are measured beside it, to show whether counting first pays.
#include "LineBreaks.h"
#include "LineIndex.h"
#include "SyntheticCapture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

namespace lb = corvane::linebreaks;

const std::string& capture(std::size_t megabytes)
{
    static std::map<std::size_t, std::string> made;
    auto it = made.find(megabytes);
    if (it == made.end())
        it = made.emplace(megabytes, corvane::bench::makeCapture(megabytes * 1'000'000)).first;
    return it->second;
}

const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

enum Variant : int
{
    Plain,
    Sse2,
    Avx2
};

const char* const variantNames[] = {"plain", "sse2", "avx2"};

bool runnable(benchmark::State& state, Variant v)
{
    state.SetLabel(variantNames[v]);
#if !defined(CORVANE_HAVE_SSE2)
    if (v == Sse2) {
        state.SkipWithError("no SSE2 in this build");
        return false;
    }
#endif
    if (v == Avx2 && !lb::haveAvx2()) {
        state.SkipWithError("this processor has no AVX2");
        return false;
    }
    return true;
}

template <class Run> void measure(benchmark::State& state, std::size_t megabytes, Run run)
{
    const std::string& bytes = capture(megabytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(run(bytesOf(bytes), bytes.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_CountLineBreaks(benchmark::State& state)
{
    const auto v = static_cast<Variant>(state.range(0));
    if (!runnable(state, v))
        return;
    measure(state, 100, [v](const unsigned char* p, std::size_t size) -> std::size_t {
        switch (v) {
        case Plain:
            return lb::countLineBreaksPlain(p, size);
#if defined(CORVANE_HAVE_SSE2)
        case Sse2:
            return lb::countLineBreaksSse2(p, size);
#endif
        default:
            return lb::countLineBreaksAvx2(p, size);
        }
    });
}

// Every CR and LF found, their positions summed.
void BM_ForEachBreak(benchmark::State& state)
{
    const auto v = static_cast<Variant>(state.range(0));
    if (!runnable(state, v))
        return;
    measure(state, 100, [v](const unsigned char* p, std::size_t size) {
        std::size_t sum = 0;
        auto add = [&](std::size_t i) { sum += i; };
        switch (v) {
        case Plain:
            lb::forEachBreakPlain(p, size, add);
            break;
#if defined(CORVANE_HAVE_SSE2)
        case Sse2:
            lb::forEachBreakSse2(p, size, add);
            break;
#endif
        default:
            lb::forEachBreakAvx2(p, size, add);
        }
        return sum;
    });
}

// The start of every line written into an index that is large enough.
void BM_WriteLineStarts(benchmark::State& state)
{
    const auto v = static_cast<Variant>(state.range(0));
    if (!runnable(state, v))
        return;
    std::vector<std::size_t> starts(capture(100).size() / 16 + 2);
    measure(state, 100, [&](const unsigned char* p, std::size_t size) {
        std::size_t* out = starts.data();
        auto write = [&](std::size_t i) { *out++ = i + 1; };
        switch (v) {
        case Plain:
            lb::forEachLineEndPlain(p, size, write);
            break;
#if defined(CORVANE_HAVE_SSE2)
        case Sse2:
            lb::forEachLineEndSse2(p, size, write);
            break;
#endif
        default:
            lb::forEachLineEndAvx2(p, size, write);
        }
        return out - starts.data();
    });
}

// The index CaptureText builds (the scans chosen at run time), in one pass.
void BM_IndexLines(benchmark::State& state)
{
    measure(state, static_cast<std::size_t>(state.range(0)),
            [](const unsigned char* p, std::size_t size) {
                corvane::LineIndex index;
                index.append(p, size);
                return index.lineCount();
            });
}

// One pass into an index that grows by doubling (realloc, which moves the pages of a large
// block rather than copying them where the system can).
class GrowingIndex
{
public:
    explicit GrowingIndex(std::size_t capacity) : m_capacity(capacity)
    {
        m_starts = static_cast<std::size_t*>(std::malloc(capacity * sizeof(std::size_t)));
        if (!m_starts)
            throw std::bad_alloc();
    }
    ~GrowingIndex() { std::free(m_starts); }
    GrowingIndex(const GrowingIndex&) = delete;
    GrowingIndex& operator=(const GrowingIndex&) = delete;

    void reserve(std::size_t needed)
    {
        if (needed <= m_capacity)
            return;
        while (m_capacity < needed)
            m_capacity *= 2;
        void* grown = std::realloc(m_starts, m_capacity * sizeof(std::size_t));
        if (!grown)
            throw std::bad_alloc();
        m_starts = static_cast<std::size_t*>(grown);
    }
    std::size_t* data() { return m_starts; }

private:
    std::size_t* m_starts = nullptr;
    std::size_t m_capacity = 0;
};

void BM_IndexLinesOnePassGrowing(benchmark::State& state)
{
    measure(state, static_cast<std::size_t>(state.range(0)),
            [](const unsigned char* p, std::size_t size) {
                GrowingIndex index(size / 128 + 16);
                std::size_t lines = 1;
                index.data()[0] = 0;
                lb::forEachLineEnd(p, size, [&](std::size_t i) {
                    index.reserve(lines + 2);
                    index.data()[lines++] = i + 1;
                });
                return lines;
            });
}

// Counting and indexing a block at a time (the second scan of each block reads it from the
// cache), into an index that grows by doubling.
void BM_IndexLinesInBlocks(benchmark::State& state)
{
    measure(state, static_cast<std::size_t>(state.range(0)),
            [](const unsigned char* p, std::size_t size) {
                constexpr std::size_t block = 256 << 10;
                GrowingIndex index(size / 128 + 16);
                std::size_t lines = 1;
                index.data()[0] = 0;
                for (std::size_t at = 0; at < size; at += block) {
                    const std::size_t n = size - at < block ? size - at : block;
                    index.reserve(lines + lb::countLineBreaks(p + at, n) + 2);
                    std::size_t* starts = index.data();
                    lb::forEachLineEnd(p + at, n,
                                       [&](std::size_t i) { starts[lines++] = at + i + 1; });
                }
                return lines;
            });
}

} // namespace

BENCHMARK(BM_CountLineBreaks)
    ->DenseRange(Plain, Avx2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ForEachBreak)->DenseRange(Plain, Avx2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteLineStarts)
    ->DenseRange(Plain, Avx2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IndexLines)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexLinesOnePassGrowing)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IndexLinesInBlocks)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
