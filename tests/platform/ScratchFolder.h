#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/kvztestXXXXXX";
        if (mkdtemp(pattern))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::wstring wide(const std::wstring& tail) const { return m_path.wstring() + tail; }

    std::wstring file(const std::string& name) const { return (m_path / name).wstring(); }

    // Writes bytes as they stand, making missing folders on the way, and
    // returns the file's path.
    std::filesystem::path store(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = m_path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // The same, returning the wide path.
    std::wstring write(const std::string& name, const std::string& bytes) const
    {
        return store(name, bytes).wstring();
    }

private:
    std::filesystem::path m_path;
};

// A file's bytes as they stand; empty when it cannot be read.
inline std::string readFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
