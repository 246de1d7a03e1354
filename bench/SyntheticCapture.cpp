/*
 * Generates a synthetic debug-port log of roughly a requested number of bytes and hands it to a
 * callback in pieces. A loop picks one block at a time by how many bytes exist so far: a mapping
 * table, a calibration or a piece of chatter. Blocks append CR LF lines to one buffer, which goes
 * to the sink when it reaches 1 MiB and once more at the end. Numbers come from a generator with a
 * constant seed and timestamps from a counter the blocks advance, so nothing from the real clock
 * or the environment enters the text.
 */
#include "SyntheticCapture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace corvane::bench {

namespace {

constexpr std::size_t tableSpacing = 1'000'000;
constexpr std::size_t opticalSpacing = 240'000;
constexpr std::size_t flushSize = 1 << 20;

// splitmix64: small, fast and the same on every platform (unlike std distributions).
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // A value in [low, high].
    int between(int low, int high)
    {
        // Needs low <= high, or the modulus is wrong or zero. For between(1, 40) the remainder is
        // 0 to 39, and adding low gives 1 to 40.
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::uint64_t m_state;
};

class Writer
{
public:
    // The sink is kept by reference, so the caller's function must outlive the Writer.
    Writer(std::size_t bytes, const std::function<void(std::string_view)>& sink)
        : m_target(bytes), m_sink(sink), m_random(0xC0A14u)
    {
        // The size is checked only between blocks, so the buffer can pass flushSize by one block.
        // The largest, a table of 25 rows, is about 2 KB and fits the margin.
        m_text.reserve(flushSize + 4096);
        // The last table starts near the end: for 1,000,000 bytes at 980,000. Small captures have
        // no room for that distance, so 10,000 bytes put it at 5,000.
        m_finalTable = bytes > 64'000 ? bytes - 20'000 : bytes / 2;
    }

    void run()
    {
        std::size_t nextTable = tableSpacing;
        std::size_t nextOptical = opticalSpacing / 2;
        bool finalDone = false;
        banner();
        // Whole blocks are written, so the text usually ends a little past the target. The banner
        // takes 92 bytes, so a target of 92 or less gives the banner alone.
        while (written() < m_target) {
            const std::size_t at = written();
            if (!finalDone && at >= m_finalTable) {
                table();
                // Spaced tables stop short of the final one. A target of 3,000,000 gives tables at
                // about 1,000,000, 2,000,000 and 2,980,000; the next mark, 3,000,000, is not below
                // the final position.
                finalDone = true;
            } else if (at >= nextTable && nextTable < m_finalTable) {
                table();
                nextTable += tableSpacing;
            } else if (at >= nextOptical) {
                calibration();
                // Counted from the previous mark, not from the current position, so a calibration
                // held back by a table does not shift the later ones.
                nextOptical +=
                    opticalSpacing + static_cast<std::size_t>(m_random.between(0, 40'000));
            } else {
                chatter();
            }
            if (m_text.size() >= flushSize)
                flush();
        }
        // Hands over the remainder. The piece is empty if the last block had just triggered a
        // flush, so a sink must accept an empty view.
        flush();
    }

private:
    std::size_t written() const { return m_flushed + m_text.size(); }

    void flush()
    {
        // The view points into m_text, which is cleared below, so a sink must use or copy the
        // bytes before it returns.
        m_sink(m_text);
        m_flushed += m_text.size();
        m_text.clear();
    }

#if defined(__GNUC__)
    // The format is argument 2 because the hidden this pointer is argument 1.
    __attribute__((format(printf, 2, 3)))
#endif
    void
    line(const char* format, ...)
    {
        char buffer[256];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        // vsnprintf returns the length the full text would have had, so the minimum keeps a cut
        // line to the 255 characters really in the buffer.
        m_text.append(buffer, static_cast<std::size_t>(std::min(n, int(sizeof buffer) - 1)));
        m_text += "\r\n";
    }

    // A timestamp in seconds and milliseconds since the board started.
    void tick()
    {
        // The clock counts milliseconds. A block ticks once before it reads seconds() and
        // millis(), so both parts belong to one moment: 12345 prints as 00000012.345.
        m_clock += static_cast<std::uint32_t>(m_random.between(1, 40));
    }
    unsigned seconds() const
    {
        return m_clock / 1000;
    }
    unsigned millis() const
    {
        return m_clock % 1000;
    }

    void banner()
    {
        line("A14 debug monitor V2.3 (build 0417)");
        line("CPU 68EC020 25 MHz, RAM 4096 KB, FLASH ok");
        line("> debug on");
    }

    void chatter()
    {
        tick();
        static constexpr const char* axes = "XYZT";
        static constexpr const char* commands[] = {"stat", "pos",  "io 3", "temp",
                                                   "vac",  "door", "help", "log 2"};
        const char axis = axes[m_random.between(0, 3)];
        const unsigned s = seconds();
        const unsigned ms = millis();
        // Sixteen equally likely draws; a kind with several labels comes up more often, so motor
        // target lines have three chances in sixteen and hex dumps two.
        switch (m_random.between(0, 15)) {
        case 0:
        case 1:
        case 2:
            line("[%08u.%03u] MOT %c axis: target %d actual %d err %d, I %d mA", s, ms, axis,
                 m_random.between(-200000, 200000), m_random.between(-200000, 200000),
                 m_random.between(-12, 12), m_random.between(0, 2500));
            break;
        case 3:
        case 4:
            line("[%08u.%03u] MOT %c motor: pos %d enc %d vel %d acc %d, limit %s", s, ms, axis,
                 m_random.between(0, 99999), m_random.between(0, 99999), m_random.between(0, 800),
                 m_random.between(100, 4000), m_random.chance(97) ? "clear" : "SET");
            break;
        case 5:
            line("[%08u.%03u] TMP chuck %d.%d C  setpoint %d.%d C  heater %d%%, fan %d rpm", s, ms,
                 m_random.between(20, 30), m_random.between(0, 9), m_random.between(20, 30),
                 m_random.between(0, 9), m_random.between(0, 100), m_random.between(900, 3200));
            break;
        case 6:
            line("[%08u.%03u] VAC sensor %d: %d kPa (%s), valve %d open, pump %s", s, ms,
                 m_random.between(1, 4), -m_random.between(0, 90),
                 m_random.chance(80) ? "on" : "off", m_random.between(1, 6),
                 m_random.chance(90) ? "running" : "idle");
            break;
        case 7:
            line("[%08u.%03u] IO  read port 0x%04X = 0x%04X, mask 0x%04X, changed 0x%04X", s, ms,
                 m_random.between(0, 0xFFFF), m_random.between(0, 0xFFFF),
                 m_random.between(0, 0xFFFF), m_random.between(0, 0xFFFF));
            break;
        case 8:
        case 9:
            hexDump();
            break;
        case 10:
            line("> %s", commands[m_random.between(0, 7)]);
            break;
        case 11:
            line("[%08u.%03u] BEAM thru-beam ch%d level %d thr %d, cassette door %s", s, ms,
                 m_random.between(1, 2), m_random.between(0, 4095), m_random.between(1800, 2200),
                 m_random.chance(90) ? "closed" : "open");
            break;
        case 12:
            line("WARN: retry %d on %c axis (timeout %d ms), status 0x%02X, last error %d",
                 m_random.between(1, 3), axis, m_random.between(50, 500), m_random.between(0, 255),
                 m_random.between(-40, -1));
            break;
        case 13:
            line("stat\tX=%d\tY=%d\tZ=%d\tT=%d\tflags=%02X\tmode=%s",
                 m_random.between(-99999, 99999), m_random.between(-99999, 99999),
                 m_random.between(0, 99999), m_random.between(0, 3599), m_random.between(0, 255),
                 m_random.chance(70) ? "auto" : "manual");
            break;
        case 14:
            line("[%08u.%03u] HDL cassette %d present, lot \"LOT%05d\", recipe %d, step %d", s, ms,
                 m_random.between(1, 2), m_random.between(0, 99999), m_random.between(1, 40),
                 m_random.between(1, 12));
            break;
        default:
            if (m_random.chance(40))
                m_text += "\r\n";
            else
                line("[%08u.%03u] ok, %d events queued", s, ms, m_random.between(0, 30));
            break;
        }
    }

    // Sixteen bytes of a memory dump with their printable characters.
    void hexDump()
    {
        unsigned char bytes[16];
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(m_random.between(0, 255));
        char shown[17];
        // A '#' is shown as a dot, so a dump line never contains that character, which the table
        // header uses.
        for (int i = 0; i < 16; ++i)
            shown[i] =
                bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '#' ? char(bytes[i]) : '.';
        shown[16] = 0;
        line("%04X: %02X %02X %02X %02X %02X %02X %02X %02X  %02X %02X %02X %02X %02X %02X %02X "
             "%02X  |%s|",
             static_cast<unsigned>(m_random.between(0, 0xFFFF)) & ~15u, bytes[0], bytes[1],
             bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
             bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15], shown);
    }

    void opticalLine()
    {
        // Each call draws a new offset, so a table prints its own and does not repeat the last
        // calibration's.
        line("Optical Offset (to slot 1) %d", m_random.between(-60, 240));
    }

    void calibration()
    {
        tick();
        line("> cal beam");
        line("[%08u.%03u] scanning reference edge, %d samples", seconds(), millis(),
             m_random.between(16, 64));
        opticalLine();
    }

    // A cassette map: one row per wafer found, empty slots left out.
    void table()
    {
        tick();
        line("> map");
        opticalLine();
        m_text += "\r\n";
        line("waf#  slot#     min     mid    max    low    mid    high    thickness   status");
        const int base = m_random.between(-300, 300);
        int wafer = 0;
        for (int slot = 1; slot <= 25; ++slot) {
            // Slot 1 is never skipped, so a table has at least one row.
            if (slot > 1 && m_random.chance(8))
                continue;
            // Wafers count the rows and slots the positions: with slot 2 empty, slot 3 holds wafer
            // 2.
            ++wafer;
            const int calc = slot * 1000 + base;
            // With base 50, slot 3 has calc 3050 and columns 2950, 3050, 3150; a draw of -20 makes
            // the measured ones 2930, 3030, 3130.
            const int meas = calc + m_random.between(-45, 45);
            // Whole tenths avoid floating-point rounding: 253 prints as 25.3.
            const int tenths = m_random.between(240, 262);
            const char* status = m_random.chance(95) ? "ok" : "thin";
            line("%4d%6d%9d%8d%7d%7d%7d%7d%7d.%d%7s", wafer, slot, calc - 100, calc, calc + 100,
                 meas - 100, meas, meas + 100, tenths / 10, tenths % 10, status);
        }
        line("> ");
    }

    std::size_t m_target;
    const std::function<void(std::string_view)>& m_sink;
    Random m_random;
    std::string m_text;
    // Bytes already given to the sink; with the buffer's size it makes the position that run()
    // compares with its marks.
    std::size_t m_flushed = 0;
    std::size_t m_finalTable = 0;
    std::uint32_t m_clock = 0;
};

} // namespace

void writeCapture(std::size_t bytes, const std::function<void(std::string_view)>& sink)
{
    Writer(bytes, sink).run();
}

std::string makeCapture(std::size_t bytes)
{
    std::string text;
    // The margin covers the block that runs past the target, so appending does not reallocate.
    text.reserve(bytes + 4096);
    writeCapture(bytes, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

} // namespace corvane::bench
