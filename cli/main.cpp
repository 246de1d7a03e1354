#include "Report.h"
#include "SignalHandlers.h"

#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "WindowsConsole.h"

// The arguments as UTF-16, turned into UTF-8: the report opens files by their wide names.
int wmain(int argc, wchar_t* argv[])
{
    // Lets a capture be mapped rather than read (the handlers it names).
    corvane::installCaptureSignalHandlers();
    const corvane::ReportConsole console;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(corvane::utf8FromWide(argv[i]));
    const std::string program = argc > 0 ? corvane::utf8FromWide(argv[0]) : "corvane-report";
    return corvane::runReport(program, args, std::cout, std::cerr);
}
#else
int main(int argc, char* argv[])
{
    // Lets a capture be mapped rather than read (the handlers it names).
    corvane::installCaptureSignalHandlers();
    std::vector<std::string> args(argv + 1, argv + argc);
    return corvane::runReport(argc > 0 ? argv[0] : "corvane-report", args, std::cout, std::cerr);
}
#endif
