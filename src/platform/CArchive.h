#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

// Raised when an archive cannot be read on: the file ends early or a length
// is larger than what is left of it.
class CArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The archive stream format: little-endian integers and length-prefixed
// strings, 8-bit (Windows-1252) or UTF-16LE. Reading checks every count and
// length against the bytes left in the file before anything is allocated for
// it, so a damaged file cannot size a buffer. Storing collects the bytes and
// writes them at Close through a temporary file, so a failed store never
// leaves half a file behind.
class CArchive {
public:
    enum Mode { load, store };

    // Opens the file for reading (or, storing, notes where it goes); IsOpen
    // tells whether that worked.
    explicit CArchive(const std::filesystem::path& path, Mode mode = load);
    // The same for a wide path, which reaches the system as UTF-8.
    explicit CArchive(const std::wstring& path, Mode mode = load);
    static bool Exists(const std::wstring& path);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    ~CArchive();

    bool IsOpen() const { return m_file != nullptr || m_storing; }
    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }
    // Bytes between the read position and the end of the file.
    std::uint64_t BytesLeft() const { return m_size - m_position; }

    std::uint8_t ReadByte();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32();
    std::uint64_t ReadUInt64();
    // One string in the archive's string encoding.
    std::wstring ReadString();

    void WriteByte(std::uint8_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt32(std::int32_t value);
    // Always in the UTF-16 form: 0xFF 0xFE 0xFF, then the length in code
    // units as the reader takes it, then the code units.
    void WriteString(const std::wstring& text);

    // Storing: writes the collected bytes; false when the file could not be
    // written (the old file, if any, is then left as it was).
    bool Close();

private:
    void Read(void* buffer, std::size_t bytes);
    // The length that follows a 0xFF length byte (16, 32 or 64 bits).
    std::uint64_t ReadLongLength();
    // Raises unless `bytes` more can be read.
    void Require(std::uint64_t bytes) const;

    std::FILE* m_file = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    bool m_storing = false;
    std::filesystem::path m_path;
    std::string m_stored;
};

} // namespace platform
