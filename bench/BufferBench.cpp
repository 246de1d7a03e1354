// What a capture's buffer costs: the file read whole into memory taken three ways, at the
// file's size. Prints one line per way: median wall and system time of RUNS runs (warm cache).
//
//   corvane-buffer-bench FILE [RUNS]
//
//   malloc     plain malloc: 4 KiB pages, each faulted in by the read
//   populate   an anonymous mapping with MAP_POPULATE: every page taken before the read
//   hugepage   2 MiB aligned and advised onto huge pages (MADV_HUGEPAGE), as PageBuffer did
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

struct Way
{
    const char* name;
    void* (*take)(std::size_t);
    void (*give)(void*, std::size_t);
};

void* takeMalloc(std::size_t size)
{
    return std::malloc(size);
}
void giveMalloc(void* p, std::size_t)
{
    std::free(p);
}

void* takePopulated(std::size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
void giveMapped(void* p, std::size_t size)
{
    munmap(p, size);
}

std::size_t roundedToHuge(std::size_t size)
{
    return (size + hugePage - 1) / hugePage * hugePage;
}
void* takeHuge(std::size_t size)
{
    void* p = std::aligned_alloc(hugePage, roundedToHuge(size));
    if (p)
        madvise(p, roundedToHuge(size), MADV_HUGEPAGE);
    return p;
}

double systemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvane-buffer-bench FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int fd = open(argv[1], O_RDONLY);
    struct stat st
    {
    };
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const Way ways[] = {{"malloc", takeMalloc, giveMalloc},
                        {"populate", takePopulated, giveMapped},
                        {"hugepage", takeHuge, giveMalloc}};
    std::vector<std::vector<double>> wall(3), sys(3);
    // The ways take turns, so that a change in the machine's state hits them alike.
    for (int r = 0; r < runs; ++r) {
        for (int w = 0; w < 3; ++w) {
            const double sys0 = systemSeconds();
            const auto start = std::chrono::steady_clock::now();
            auto* p = static_cast<char*>(ways[w].take(size));
            if (!p) {
                std::fprintf(stderr, "%s: no memory\n", ways[w].name);
                return 1;
            }
            std::size_t done = 0;
            while (done < size) {
                const ssize_t n = pread(fd, p + done, size - done, static_cast<off_t>(done));
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            const auto end = std::chrono::steady_clock::now();
            wall[w].push_back(std::chrono::duration<double, std::milli>(end - start).count());
            sys[w].push_back((systemSeconds() - sys0) * 1000);
            ways[w].give(p, size);
        }
    }
    for (int w = 0; w < 3; ++w)
        std::printf(
            "%-9s %8.1f MB  read into it %8.1f ms (median of %d; slowest %8.1f)  system %8.1f ms\n",
            ways[w].name, static_cast<double>(size) / 1e6, median(wall[w]), runs,
            *std::max_element(wall[w].begin(), wall[w].end()), median(sys[w]));
    close(fd);
    return 0;
}
