#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

// A fresh folder per test for the XML file tests, removed afterwards.
class XmlTempDir {
public:
    XmlTempDir()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path()
               / ("kvzxml-" + std::string(info->test_suite_name()) + "-" + info->name() + "-"
                  + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~XmlTempDir() { std::filesystem::remove_all(m_path); }
    XmlTempDir(const XmlTempDir&) = delete;
    XmlTempDir& operator=(const XmlTempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::wstring file(const std::string& name) const { return (m_path / name).wstring(); }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::wstring fixture(const std::string& name)
{
    return (std::filesystem::path(KVZ_TEST_DATA) / "foundation" / name).wstring();
}
