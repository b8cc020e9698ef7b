#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The streams of an OLE compound file, the container of Excel 97-2003
// workbooks, read without trusting it: every sector named must lie in the
// file and every chain must end, or the file is refused with the reason.
class CompoundFile {
public:
    explicit CompoundFile(const char* path);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // The header, the allocation tables and the directory; false, with the
    // reason, when they do not read.
    bool open(std::string& reason);
    // Every stream whose name is one of names (in any case), whole: all the
    // sectors of its chain, even past the size the directory gives, so that
    // nothing a reader of the file may see is left out (a stream whose size
    // may be read two ways is given twice, once for each).
    bool streams(const std::vector<std::string>& names, std::vector<std::string>& out, std::string& reason);

private:
    bool read(std::uint64_t offset, std::size_t size, std::string& out);
    // Append the sectors of the chain from start: the file's own sectors, or
    // the mini stream's of 64 bytes.
    bool chain(std::uint32_t start, std::string& out, std::string& reason);
    bool miniChain(std::uint32_t start, std::string& out, std::string& reason);
    // The 32-bit words of a chain's bytes.
    static std::vector<std::uint32_t> words(const std::string& bytes);

    std::FILE* m_file = nullptr;
    std::uint64_t m_size = 0;
    unsigned m_sectorShift = 0;
    std::uint32_t m_miniFatStart = 0;
    std::vector<std::uint32_t> m_fat;
    std::string m_directory;
    // Read when a stream lies in it.
    bool m_miniRead = false;
    std::string m_mini;
    std::vector<std::uint32_t> m_miniTable;
};
