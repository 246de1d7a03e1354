// corvane-make-capture OUT SIZE_MB: writes a synthetic capture of about SIZE_MB megabytes
// (10^6 bytes) for the benchmarks. The same size always gives the same file.
#include "SyntheticCapture.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT SIZE_MB\n",
                     argc > 0 ? argv[0] : "corvane-make-capture");
        return 2;
    }
    const std::string_view size(argv[2]);
    std::size_t megabytes = 0;
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), megabytes);
    // The end check refuses a number with text after it: "12MB" parses as 12 but stops at the M.
    // Empty, negative and overflowing input is refused through ec.
    if (ec != std::errc() || end != size.data() + size.size() || megabytes == 0) {
        std::fprintf(stderr, "SIZE_MB must be a positive whole number: %s\n", argv[2]);
        return 2;
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "Cannot create %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    bool failed = false;
    corvane::bench::writeCapture(megabytes * 1'000'000, [&](std::string_view piece) {
        // The callback cannot stop the generator, so after one short write the remaining pieces
        // are passed over unwritten.
        failed = failed || std::fwrite(piece.data(), 1, piece.size(), out) != piece.size();
    });
    // fclose stands first so that it runs even after a failed write; buffered bytes may reach the
    // disk only here, so its result counts too.
    failed = std::fclose(out) != 0 || failed;
    if (failed) {
        std::fprintf(stderr, "Cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
