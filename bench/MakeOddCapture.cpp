// corvane-make-odd-capture KIND COUNT OUT: writes a capture of an odd shape for the memory
// measurements (bench/measure-memory.sh), where the bytes of the file are few for what a
// careless reader would build from them:
//   rows COUNT      one mapping table of COUNT rows (about 37 bytes each)
//   long-row MB     one mapping row of MB x 10^6 bytes: "1 2 3 ... " tokens of two bytes
// The same arguments always give the same file.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool writeAll(std::FILE* out, std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// A table of `rows` rows, slot numbers counting from 1, deltas between -9 and 9.
bool writeRows(std::FILE* out, std::size_t rows)
{
    bool ok = writeAll(out, "A14 debug port\r\nOptical Offset (to slot 1) 120\r\n"
                            "waf#  slot#     min     mid    max    low    mid    high    "
                            "thickness   status\r\n");
    std::string chunk;
    char line[96];
    for (std::size_t i = 1; i <= rows && ok; ++i) {
        const long calc = static_cast<long>(1000 + i % 9000);
        const long meas = calc + static_cast<long>(i % 19) - 9;
        const int n = std::snprintf(line, sizeof line, " %zu %zu 0 %ld 0 0 %ld 0 25.%zu ok\r\n", i,
                                    i, calc, meas, i % 10);
        chunk.append(line, static_cast<std::size_t>(n));
        if (chunk.size() >= (1u << 20)) {
            ok = writeAll(out, chunk);
            chunk.clear();
        }
    }
    return ok && writeAll(out, chunk) && writeAll(out, "> \r\n");
}

// One row of `bytes` bytes after the header: a valid start (so the row reads) and then
// single-digit tokens to the end of the line.
bool writeLongRow(std::FILE* out, std::size_t bytes)
{
    bool ok = writeAll(out, "Optical Offset (to slot 1) 120\r\nwaf#\r\n"
                            " 1 1 0 1100 0 0 1103 0 25.1 ok");
    std::string chunk;
    for (std::size_t i = 0; i < (1u << 19); ++i)
        chunk += " 7";
    std::size_t left = bytes;
    while (left > 0 && ok) {
        const std::size_t piece = left < chunk.size() ? left : chunk.size();
        ok = writeAll(out, std::string_view(chunk).substr(0, piece));
        left -= piece;
    }
    return ok && writeAll(out, "\r\n");
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string_view kind = argc == 4 ? argv[1] : "";
    std::size_t count = 0;
    if (argc == 4) {
        const std::string_view text(argv[2]);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (ec != std::errc() || end != text.data() + text.size())
            count = 0;
    }
    if ((kind != "rows" && kind != "long-row") || count == 0) {
        std::fprintf(stderr, "usage: %s rows ROWS OUT | long-row SIZE_MB OUT\n",
                     argc > 0 ? argv[0] : "corvane-make-odd-capture");
        return 2;
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::fprintf(stderr, "Cannot create %s: %s\n", argv[3], std::strerror(errno));
        return 1;
    }
    bool ok = kind == "rows" ? writeRows(out, count) : writeLongRow(out, count * 1'000'000);
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "Cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
