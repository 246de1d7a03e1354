#pragma once

#include <string>

namespace corvane {

// UTF-8 from a UTF-16 text (an argument, a file name).
std::string utf8FromWide(const wchar_t* text);

// Sets up standard output and error for the report's lifetime. They write their bytes as they
// are, so the report ends its lines with LF and prints the same bytes as on Linux (a file
// redirected on Windows matches one written on Linux). When one of them is a console, the
// console shows UTF-8 so that accented file names read right; its code page is put back on
// destruction.
class ReportConsole
{
public:
    ReportConsole();
    ~ReportConsole();
    ReportConsole(const ReportConsole&) = delete;
    ReportConsole& operator=(const ReportConsole&) = delete;

private:
    unsigned m_previousCodePage = 0;
};

} // namespace corvane
