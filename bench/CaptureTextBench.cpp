// Line indexing throughput of CaptureText on synthetic captures of 10 and 100 MB, from memory
// and from a file (warm cache), reported as bytes per second.
#include "CaptureReader.h"
#include "CaptureText.h"
#include "Data.h"
#include "SignalHandlers.h"
#include "SyntheticCapture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

using corvane::CaptureText;

constexpr std::size_t megabyte = 1'000'000;

// One capture per size, made once for the whole run.
const std::string& capture(std::size_t megabytes)
{
    static std::map<std::size_t, std::string> made;
    auto it = made.find(megabytes);
    if (it == made.end())
        it = made.emplace(megabytes, corvane::bench::makeCapture(megabytes * megabyte)).first;
    return it->second;
}

// The capture written to a temporary file, removed when the run ends.
class CaptureFile
{
public:
    explicit CaptureFile(std::size_t megabytes)
        : m_path(std::filesystem::temp_directory_path() /
                 ("corvane-bench-" + std::to_string(megabytes) + "mb.log"))
    {
        const std::string& bytes = capture(megabytes);
        std::FILE* out = std::fopen(m_path.string().c_str(), "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            m_path.clear();
        if (out)
            std::fclose(out);
    }
    ~CaptureFile()
    {
        if (!m_path.empty())
            std::filesystem::remove(m_path);
    }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const CaptureFile& captureFile(std::size_t megabytes)
{
    static std::map<std::size_t, CaptureFile> written;
    auto it = written.find(megabytes);
    if (it == written.end())
        it = written.try_emplace(megabytes, megabytes).first;
    return it->second;
}

void BM_FromBytes(benchmark::State& state)
{
    const std::string& bytes = capture(static_cast<std::size_t>(state.range(0)));
    std::size_t lines = 0;
    for (auto _ : state) {
        const CaptureText text = CaptureText::fromBytes(bytes);
        lines = text.lineCount();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_FromFile(benchmark::State& state)
{
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const CaptureFile& file = captureFile(megabytes);
    if (file.path().empty()) {
        state.SkipWithError("cannot write the capture file");
        return;
    }
    std::size_t lines = 0;
    for (auto _ : state) {
        const CaptureText text = CaptureText::fromFile(file.path());
        lines = text.lineCount();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * capture(megabytes).size()));
    state.counters["lines"] = static_cast<double>(lines);
}

// The reader after indexing: the last table and Optical line, the rows, the results.
void BM_LoadMappingRows(benchmark::State& state)
{
    const CaptureText text =
        CaptureText::fromBytes(capture(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        corvane::TdtmData data;
        corvane::LoadResult result = corvane::loadCapture(text, {});
        data.takeLoad(result.outcome, std::move(result.rows));
        benchmark::DoNotOptimize(data.tblData.recordCount());
    }
}

} // namespace

BENCHMARK(BM_FromBytes)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FromFile)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMappingRows)->Arg(100)->Unit(benchmark::kMicrosecond);

// As the program does: a capture file is mapped wherever a read lease allows.
int main(int argc, char** argv)
{
    corvane::installCaptureSignalHandlers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
