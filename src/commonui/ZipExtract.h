#pragma once

#include "commonui/ZipCryptoReader.h"

#include <array>
#include <string>

// Unpacks a zip archive entry by entry under a target folder. Entry names are
// taken relative to the target: leading separators are dropped, and an entry
// whose name climbs out with ".." is refused. An entry's file appears only
// once its data has been read through and its checksum holds, so a wrong
// password or a damaged entry leaves no half-written file behind.
class ZipExtract {
public:
    ZipExtract() = default;
    ZipExtract(const ZipExtract&) = delete;
    ZipExtract& operator=(const ZipExtract&) = delete;
    virtual ~ZipExtract();

    // The first entry is current afterwards.
    bool Open(const wchar_t* path);
    // Extracts the current entry under folder (which ends with a separator:
    // the entry's folders are appended as they stand) and moves to the next.
    // Moving past the last entry fails, so the last entry answers false even
    // when it was extracted: callers extract until the answer is false.
    // The password is used for encrypted entries only.
    bool ExtractNext(const wchar_t* folder, const char* password);
    void Close();

private:
    bool readEntryName(std::wstring& name, bool& encrypted);
    bool extractFile(const std::wstring& target, const char* password, bool encrypted);
    bool copyEntryTo(std::string& path);
    int readEntry();

    void* m_unzip = nullptr;
    std::array<char, 32768> m_buffer{};
    ZipCryptoReader m_crypto;
    bool m_encrypted = false;
};
