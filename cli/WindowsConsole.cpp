/*
 * Turns UTF-16 text into UTF-8 and prepares the standard streams for raw UTF-8 bytes. The saved
 * code page doubles as a flag: it stays 0 when neither stream is a console, and the destructor
 * then restores nothing.
 */
#include "WindowsConsole.h"

#include <cstdio>
#include <cwchar>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace corvane {

std::string utf8FromWide(const wchar_t* text)
{
    const int length = static_cast<int>(std::wcslen(text));
    // WideCharToMultiByte fails for a length of 0.
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

namespace {

bool isConsole(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

} // namespace

ReportConsole::ReportConsole()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (isConsole(STD_OUTPUT_HANDLE) || isConsole(STD_ERROR_HANDLE)) {
        m_previousCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
}

ReportConsole::~ReportConsole()
{
    if (m_previousCodePage != 0) {
        // Bytes still buffered must reach the console while it reads UTF-8.
        std::fflush(stdout);
        std::fflush(stderr);
        SetConsoleOutputCP(m_previousCodePage);
    }
}

} // namespace corvane
