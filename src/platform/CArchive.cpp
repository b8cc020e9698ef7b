/*
 * Serialises integers and strings to a little-endian byte stream and reads them back. Every read
 * goes through Read, which has Require check the request against BytesLeft before it touches the
 * file and advances the position afterwards. Every write ends in WriteByte, which only appends to
 * memory; nothing reaches the disk until Close is called on a storing archive. Reading failures
 * are thrown as CArchiveException, while opening and closing report through IsOpen and the result
 * of Close.
 */
#include "platform/CArchive.h"

#include "platform/CodePage.h"
#include "platform/Utf8.h"

#include <string_view>
#include <system_error>

namespace platform {

CArchive::CArchive(const std::filesystem::path& path, Mode mode) : m_storing(mode == store), m_path(path)
{
    if (m_storing)
        return;
    // The error_code overloads report a failure instead of throwing, so a missing path just leaves
    // the archive not open. Directories are turned away here because fopen may succeed on one.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return;
    m_file = std::fopen(path.c_str(), "rb");
    // The size stays 0 when the open failed, so BytesLeft is 0 as well.
    m_size = m_file ? static_cast<std::uint64_t>(size) : 0;
}

CArchive::CArchive(const std::wstring& path, Mode mode) : CArchive(std::filesystem::path(toUtf8(path)), mode)
{
}

bool CArchive::Exists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(toUtf8(path)), error);
}

CArchive::~CArchive()
{
    // A store that was never closed is abandoned: its bytes may be those of
    // a writer that failed half way.
    m_storing = false;
    // With the storing flag cleared, Close only releases the read handle and writes nothing.
    Close();
}

bool CArchive::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_size = m_position = 0;
    // A loading archive is finished here, and so is a second Close after a store, since the flag
    // is cleared below.
    if (!m_storing)
        return true;
    m_storing = false;
    // The collected bytes are given up whether or not the write succeeds.
    const std::string bytes = std::move(m_stored);
    m_stored.clear();
    std::filesystem::path temporary = m_path;
    temporary += ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Buffered bytes may only reach the disk in fclose, so its result counts as much as that of
    // fwrite.
    const bool closed = std::fclose(out) == 0;
    std::error_code error;
    // The target is replaced only once the temporary file is complete; it lies in the same
    // directory, so the rename stays within one file system.
    if (written && closed)
        std::filesystem::rename(temporary, m_path, error);
    if (!written || !closed || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

void CArchive::WriteByte(std::uint8_t value)
{
    m_stored.push_back(static_cast<char>(value));
}

void CArchive::WriteUInt16(std::uint16_t value)
{
    // Low byte first: 0x1234 is stored as 0x34 0x12.
    WriteByte(static_cast<std::uint8_t>(value & 0xFF));
    WriteByte(static_cast<std::uint8_t>(value >> 8));
}

void CArchive::WriteUInt32(std::uint32_t value)
{
    WriteUInt16(static_cast<std::uint16_t>(value & 0xFFFF));
    WriteUInt16(static_cast<std::uint16_t>(value >> 16));
}

void CArchive::WriteInt32(std::int32_t value)
{
    WriteUInt32(static_cast<std::uint32_t>(value));
}

void CArchive::WriteString(const std::wstring& text)
{
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t ch : text) {
        const auto code = static_cast<char32_t>(ch);
        // Characters above 0xFFFF need two code units: 0x1F600 less 0x10000 is 0xF600, giving
        // 0xD83D (upper ten bits) and 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(code > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(code));
        }
    }
    WriteByte(0xFF);
    WriteUInt16(0xFFFE);
    // Counted after the conversion, because a character stored as a pair takes two units.
    const std::size_t length = units.size();
    // Each length form reserves its top value as the escape to the next wider one. 5 is stored as
    // one byte, 300 as 0xFF 0x2C 0x01. 0xFFFE already takes the 32-bit form, as that word is the
    // UTF-16 mark in ReadString.
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteUInt16(static_cast<std::uint16_t>(length));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(static_cast<std::uint32_t>(length));
    }
    for (const char16_t unit : units)
        WriteUInt16(static_cast<std::uint16_t>(unit));
}

void CArchive::Require(std::uint64_t bytes) const
{
    // Compares with what is left instead of adding to the position, so a huge count cannot wrap
    // around. Without an open file even a request for 0 bytes throws.
    if (!m_file || bytes > BytesLeft())
        throw CArchiveException("archive: read past the end of the file");
}

void CArchive::Read(void* buffer, std::size_t bytes)
{
    Require(bytes);
    if (bytes && std::fread(buffer, 1, bytes, m_file) != bytes)
        throw CArchiveException("archive: the file could not be read");
    // Moves only after a complete read, which keeps the position within the size and BytesLeft
    // from wrapping below zero.
    m_position += bytes;
}

std::uint8_t CArchive::ReadByte()
{
    std::uint8_t byte = 0;
    Read(&byte, 1);
    return byte;
}

std::uint16_t CArchive::ReadUInt16()
{
    std::uint8_t bytes[2];
    Read(bytes, sizeof bytes);
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t CArchive::ReadUInt32()
{
    // Read in a statement of its own: the operands of | have no fixed order of evaluation, and the
    // low half comes first in the file.
    const std::uint32_t low = ReadUInt16();
    return low | static_cast<std::uint32_t>(ReadUInt16()) << 16;
}

std::int32_t CArchive::ReadInt32()
{
    return static_cast<std::int32_t>(ReadUInt32());
}

std::uint64_t CArchive::ReadUInt64()
{
    const std::uint64_t low = ReadUInt32();
    return low | static_cast<std::uint64_t>(ReadUInt32()) << 32;
}

std::uint64_t CArchive::ReadLongLength()
{
    const std::uint16_t word = ReadUInt16();
    if (word < 0xFFFF)
        return word;
    const std::uint32_t dword = ReadUInt32();
    if (dword < 0xFFFFFFFFu)
        return dword;
    return ReadUInt64();
}

std::wstring CArchive::ReadString()
{
    bool wide = false;
    std::uint64_t length = ReadByte();
    // A first byte below 0xFF is itself the length of an 8-bit string. 0xFF announces a word,
    // which is a longer length, the UTF-16 mark or the escape to 32 bits and then 64.
    if (length == 0xFF) {
        length = ReadUInt16();
        if (length == 0xFFFE) {
            // The UTF-16 mark: the length follows from its first byte again.
            wide = true;
            length = ReadByte();
            if (length == 0xFF)
                length = ReadLongLength();
        } else if (length == 0xFFFF) {
            const std::uint32_t dword = ReadUInt32();
            length = dword < 0xFFFFFFFFu ? dword : ReadUInt64();
        }
    }
    // The length counts units, not bytes: with 10 bytes left, a UTF-16 string may have at most 5.
    const std::uint64_t unitSize = wide ? 2 : 1;
    // Checked before the multiplication can overflow and before allocating.
    if (length > BytesLeft() / unitSize)
        throw CArchiveException("archive: string longer than the file");
    const auto bytes = static_cast<std::size_t>(length * unitSize);
    std::string raw(bytes, '\0');
    Read(raw.data(), bytes);
    if (!wide)
        return cp1252ToWide(raw);
    std::wstring text;
    text.reserve(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto unit = static_cast<char32_t>(static_cast<unsigned char>(raw[i]) |
                                                static_cast<unsigned char>(raw[i + 1]) << 8);
        // Surrogate pairs become one character (wchar_t is 32 bits here).
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < raw.size()) {
            const auto next = static_cast<char32_t>(static_cast<unsigned char>(raw[i + 2]) |
                                                    static_cast<unsigned char>(raw[i + 3]) << 8);
            if (next >= 0xDC00 && next < 0xE000) {
                // The reverse of the split in WriteString: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. The extra step of 2 skips the second unit.
                text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner is kept as it stands.
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

} // namespace platform
