#pragma once

#include <filesystem>
#include <string>

namespace corvane {

// A path as 8-bit text for messages and reports: the bytes as they are on Linux, UTF-8 from
// the wide name on Windows.
inline std::string pathText(const std::filesystem::path& path)
{
#if defined(_WIN32)
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

} // namespace corvane
