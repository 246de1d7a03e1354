/*
 * Turns the program's arguments into a CommandLine in one pass, then checks the rules that involve
 * more than one option. The pass takes each argument as an option, an option's value or the file
 * name, and the first wrong one ends it with a usageError() that drops what was gathered so far.
 * Help and version are only noted during the pass, so a bad argument after them still gives a
 * usage error.
 */
#include "CommandLine.h"

#include <cstddef>

namespace corvane {

namespace {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool isValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            // The high bits of the lead byte give the length, and its low bits begin the code
            // point. A stray continuation byte (10xxxxxx) matches none of the patterns and is
            // refused.
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, which also keeps text[i + k]
        // within bounds.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // The lowest code point that needs this length. C0 80 decodes to 0, below 0x80, so it is
        // overlong; ED A0 80 decodes to 0xD800, a surrogate.
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

CommandLine usageError(std::string error)
{
    CommandLine line;
    line.action = CommandLine::Action::Usage;
    line.error = std::move(error);
    return line;
}

// A baud rate: decimal digits only, from 1 to 99,999,999 (no port runs faster); 0 otherwise.
int baudRateOf(const std::string& text)
{
    // Eight digits always fit an int, so std::stoi cannot throw. Leading zeros count as digits:
    // 00009600 gives 9600, but 000009600 gives 0.
    if (text.empty() || text.size() > 8 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    bool haveFile = false;
    bool haveBaud = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Just the first "--" is dropped; a second one is taken as a file name.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // An empty argument fails the size test too and goes on to the file checks below.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--help" || arg == "-h") {
                line.action = CommandLine::Action::Help;
            } else if (arg == "--version") {
                line.action = CommandLine::Action::Version;
            } else if (arg == "--connect" || arg == "--baud") {
                if (i + 1 == args.size())
                    return usageError(arg + " needs a value");
                // Moving i past the value keeps the loop from reading it again as an option or a
                // file.
                const std::string& value = args[++i];
                if (arg == "--baud") {
                    line.baudRate = baudRateOf(value);
                    if (line.baudRate == 0)
                        return usageError("Not a baud rate: " + value);
                    haveBaud = true;
                } else {
                    // A non-empty connectPort serves as the mark that a port was given, which
                    // works because an empty value is refused below. A repeated --baud is
                    // accepted, and the last one counts.
                    if (!line.connectPort.empty())
                        return usageError("Only one port can be connected: " + value);
                    if (value.find_first_not_of(" \t\n\r\v\f") == std::string::npos ||
                        !isValidUtf8(value))
                        return usageError("Not a port name: " + value);
                    line.connectPort = value;
                }
            } else {
                return usageError("Unknown option: " + arg);
            }
            continue;
        }
        if (haveFile)
            return usageError("Only one file can be opened: " + arg);
        if (arg.empty())
            return usageError("The file name is empty");
        if (!isValidUtf8(arg))
            return usageError("The file name is not valid UTF-8; rename the file or open it "
                              "with Open Log");
        line.file = arg;
        haveFile = true;
    }
    // Help and version skip the checks below, so --help --baud 9600 still shows the help.
    if (line.action != CommandLine::Action::Run)
        return line;
    // This has to wait for the end of the loop, since --baud may stand before --connect.
    if (haveBaud && line.connectPort.empty())
        return usageError("--baud needs --connect");
    if (haveFile && !line.connectPort.empty())
        return usageError("Open a file or connect to a port, not both");
    return line;
}

std::string usageText()
{
    return "Usage: corvane [FILE]\n"
           "       corvane --connect PORT [--baud N]\n"
           "Computes the new \"ThruBeamOffset\" value from an A14 capture log.\n"
           "\n"
           "  FILE            the capture log to open, as with Open Log; when the calculator is\n"
           "                  already running, the file opens there\n"
           "  --connect PORT  read the prober's debug port PORT (COM3, ttyUSB0) live, with the\n"
           "                  settings saved by Connect; when the calculator is already\n"
           "                  running, it connects there\n"
           "  --baud N        the baud rate for --connect instead of the saved one\n"
           "  --help          print this help and exit\n"
           "  --version       print the version and exit\n";
}

} // namespace corvane
