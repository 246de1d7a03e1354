#pragma once

#include <string>
#include <vector>

namespace corvane {

// What the calculator was asked to do by its command line: `corvane [FILE]`.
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
    std::string error;
};

// Reads the arguments after the program name, as UTF-8 bytes. "--" ends the options; a lone
// "-" is a file name. A file name that is not valid UTF-8 is refused (a usage error): it could
// be neither shown nor handed to a running copy as it is.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text of --help, ending in a line break.
std::string usageText();

} // namespace corvane
