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

// The reading side of the archive stream format: little-endian integers and
// length-prefixed strings, 8-bit (Windows-1252) or UTF-16LE. Every count and
// length is checked against the bytes left in the file before anything is
// allocated for it, so a damaged file cannot size a buffer.
class CArchive {
public:
    // Opens the file for reading; IsOpen tells whether that worked.
    explicit CArchive(const std::filesystem::path& path);
    // The same for a wide path, which reaches the system as UTF-8.
    explicit CArchive(const std::wstring& path);
    static bool Exists(const std::wstring& path);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    ~CArchive();

    bool IsOpen() const { return m_file != nullptr; }
    // Bytes between the read position and the end of the file.
    std::uint64_t BytesLeft() const { return m_size - m_position; }

    std::uint8_t ReadByte();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32();
    std::uint64_t ReadUInt64();
    // One string in the archive's string encoding.
    std::wstring ReadString();

    void Close();

private:
    void Read(void* buffer, std::size_t bytes);
    // The length that follows a 0xFF length byte (16, 32 or 64 bits).
    std::uint64_t ReadLongLength();
    // Raises unless `bytes` more can be read.
    void Require(std::uint64_t bytes) const;

    std::FILE* m_file = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

} // namespace platform
