#pragma once

#include <array>
#include <string>

// Writes a zip archive from files on disk, one entry per file, each named by
// its path with the base folder cut off the front. Entries are deflated at
// level 9 and carry the file's last-write time. Failures are logged and
// answered false; the archive stays open for the next file.
class ZipCompress {
public:
    ZipCompress() = default;
    ZipCompress(const ZipCompress&) = delete;
    ZipCompress& operator=(const ZipCompress&) = delete;
    virtual ~ZipCompress();

    // Replaces a file of that name.
    bool Create(const wchar_t* path);
    // Compared with each file's path as it stands (case-sensitive): a
    // separator after the base stays at the front of the entry name unless
    // the base ends with it.
    void SetBasePath(const std::wstring& base);
    // A file that cannot be read leaves an empty entry of its name.
    bool AddFile(const wchar_t* file);
    void Close();

protected:
    // The file's last-write time in local time as an MS-DOS date (high 16
    // bits) and time (low 16 bits); false, value untouched, when the file
    // is not there.
    static bool FileTime(const wchar_t* file, unsigned long& dosDateTime);

private:
    bool copyInto(const wchar_t* file);

    void* m_zip = nullptr;
    std::wstring m_basePath;
    std::wstring m_archivePath;
    std::array<char, 32768> m_buffer{};
};
