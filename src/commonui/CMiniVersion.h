#pragma once

#include <cstddef>
#include <cstdint>

// The version facts of one module for the crash report, read from the
// version record and version strings that our programs and libraries embed
// (see utility/VersionRecord.h). Reading uses open and pread into the
// object's own storage, so a crash handler may use it: the version block is
// a fixed buffer inside the object rather than a separate allocation, and
// texts are UTF-8.
class CMiniVersion {
public:
    struct FixedInfo {
        uint32_t fileVersionMS = 0, fileVersionLS = 0;
        uint32_t productVersionMS = 0, productVersionLS = 0;
        uint32_t fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    };

    explicit CMiniVersion(const char* path);

    // 0 when the file carries neither a version record nor version strings.
    int Init();
    void Release();

    // 0 without a version record.
    int GetFixedInfo(FixedInfo& info) const;
    // 0 when the string is missing.
    int GetStringInfo(const char* name, char* out, size_t size) const;

    // At most length - 1 bytes and a terminator; 0 for a null buffer.
    int GetCompanyName(char* buffer, int length) const;
    int GetProductName(char* buffer, int length) const;
    int GetFileDescription(char* buffer, int length) const;

    int GetFileVersion(uint16_t& a, uint16_t& b, uint16_t& c, uint16_t& d) const;
    int GetProductVersion(uint16_t& a, uint16_t& b, uint16_t& c, uint16_t& d) const;
    int GetFileFlags(uint32_t& value) const;
    int GetFileOS(uint32_t& value) const;
    int GetFileType(uint32_t& value) const;
    int GetFileSubtype(uint32_t& value) const;

private:
    static constexpr size_t kText = 520;
    static int copyText(const char* text, char* buffer, int length);

    // The version record and string section of the file, as read.
    unsigned char m_record[80] = {};
    bool m_hasRecord = false;
    char m_strings[4096] = {};
    size_t m_stringsSize = 0;

    uint16_t m_fileVersion[4] = {};
    uint16_t m_productVersion[4] = {};
    uint32_t m_fileFlags = 0, m_fileOS = 0, m_fileType = 0, m_fileSubtype = 0;
    char m_path[1040] = {};
    char m_companyName[kText] = {};
    char m_productName[kText] = {};
    char m_fileDescription[kText] = {};
};
