#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// A file of the test's own in the temporary folder, written at once and removed when the
// object goes.
class ScratchFile
{
public:
    ScratchFile(const std::string& name, const std::string& bytes)
        : m_path(std::filesystem::path(testing::TempDir()) / name)
    {
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~ScratchFile() { std::filesystem::remove(m_path); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    void append(const std::string& bytes) const
    {
        std::ofstream(m_path, std::ios::binary | std::ios::app) << bytes;
    }

    // `prefix`, then the running test's name, then ".log": a file no other test uses. A test
    // with parameters has a '/' in its name, which a file name cannot hold.
    static std::string namedAfterTest(const std::string& prefix)
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/')
                c = '-';
        return prefix + name + ".log";
    }

private:
    std::filesystem::path m_path;
};
