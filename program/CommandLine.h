#pragma once

#include <string>
#include <vector>

namespace corvane {

// What the calculator was asked to do by its command line: `corvane [FILE]` or
// `corvane --connect PORT [--baud N]`.
struct CommandLine
{
    enum class Action
    {
        Run,     // start (or hand `file` to the running copy)
        Help,    // print the usage and exit 0
        Version, // print the version and exit 0
        Usage,   // a wrong command line: `error`, then the usage; exit 2
    };

    Action action = Action::Run;
    std::string file; // UTF-8; empty when none was given
    // --connect: the port to connect to at start, with the saved settings; UTF-8, empty when
    // none was given. --baud overrides the saved baud rate (0: the saved one).
    std::string connectPort;
    int baudRate = 0;
    std::string error;
};

// Reads the arguments after the program name, as UTF-8 bytes. "--" ends the options; a lone
// "-" is a file name. A file name that is not valid UTF-8 is refused (a usage error): it could
// be neither shown nor handed to a running copy as it is. --connect takes the next argument as
// the port, as typed (blanks alone are no port), and is refused with a file; --baud takes a
// positive number and needs --connect.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text of --help, ending in a line break.
std::string usageText();

} // namespace corvane
