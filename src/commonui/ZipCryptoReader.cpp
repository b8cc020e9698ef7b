#include "commonui/ZipCryptoReader.h"

#include <minizip/unzip.h>

namespace {

constexpr unsigned kHeaderSize = 12;

unzFile zipCryptoReaderHandle(void* unzip)
{
    return static_cast<unzFile>(unzip);
}

uint32_t crcByte(uint32_t crc, unsigned char byte)
{
    return static_cast<uint32_t>(get_crc_table()[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}

} // namespace

ZipCryptoReader::~ZipCryptoReader()
{
    close();
}

void ZipCryptoReader::updateKeys(unsigned char plain)
{
    m_keys[0] = crcByte(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = crcByte(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
}

unsigned char ZipCryptoReader::decrypt(unsigned char cipher)
{
    const uint32_t temp = (m_keys[2] | 2) & 0xFFFF;
    const auto plain = static_cast<unsigned char>(cipher ^ ((temp * (temp ^ 1)) >> 8));
    updateKeys(plain);
    return plain;
}

bool ZipCryptoReader::open(void* unzip, const char* password)
{
    close();
    unz_file_info info{};
    if (!unzip || !password || unzGetCurrentFileInfo(zipCryptoReaderHandle(unzip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || (info.compression_method != 0 && info.compression_method != Z_DEFLATED))
        return false;
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(zipCryptoReaderHandle(unzip), &method, &level, 1) != UNZ_OK)
        return false;
    m_unzip = unzip;
    m_open = true;
    m_keys[0] = 0x12345678;
    m_keys[1] = 0x23456789;
    m_keys[2] = 0x34567890;
    for (const char* p = password; *p; ++p)
        updateKeys(static_cast<unsigned char>(*p));
    unsigned char header[kHeaderSize];
    if (unzReadCurrentFile(zipCryptoReaderHandle(unzip), header, kHeaderSize) != static_cast<int>(kHeaderSize)) {
        close();
        return false;
    }
    for (unsigned char& byte : header)
        byte = decrypt(byte);
    // The last header byte repeats the checksum's top byte, or with a data
    // descriptor the time's: a mismatch is a wrong password.
    const auto check = static_cast<unsigned char>((info.flag & 8) ? info.dosDate >> 8 : info.crc >> 24);
    if (header[kHeaderSize - 1] != check) {
        close();
        return false;
    }
    m_deflated = info.compression_method == Z_DEFLATED;
    m_expectedCrc = static_cast<uint32_t>(info.crc);
    m_expectedSize = info.uncompressed_size;
    m_crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    if (m_deflated) {
        m_stream = z_stream{};
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) {
            close();
            return false;
        }
        m_inflating = true;
    }
    return true;
}

// Reads and decrypts the next raw bytes into the input buffer.
int ZipCryptoReader::fill()
{
    const int count = unzReadCurrentFile(zipCryptoReaderHandle(m_unzip), m_input.data(), static_cast<unsigned>(m_input.size()));
    for (int i = 0; i < count; ++i)
        m_input[static_cast<size_t>(i)] = decrypt(m_input[static_cast<size_t>(i)]);
    return count;
}

int ZipCryptoReader::read(char* out, unsigned size)
{
    if (!m_open)
        return UNZ_PARAMERROR;
    int produced = 0;
    if (!m_deflated) {
        const int count = m_finished ? 0 : unzReadCurrentFile(zipCryptoReaderHandle(m_unzip), out, size);
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<char>(decrypt(static_cast<unsigned char>(out[i])));
        if (count < 0)
            return count;
        m_finished = count == 0;
        produced = count;
    } else {
        m_stream.next_out = reinterpret_cast<Bytef*>(out);
        m_stream.avail_out = size;
        while (!m_finished && m_stream.avail_out > 0) {
            if (m_stream.avail_in == 0) {
                const int count = fill();
                if (count < 0)
                    return count;
                m_stream.next_in = m_input.data();
                m_stream.avail_in = static_cast<uInt>(count);
            }
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                m_finished = true;
            else if (result != Z_OK)
                return UNZ_BADZIPFILE; // also the data ending before the stream
        }
        produced = static_cast<int>(size - m_stream.avail_out);
    }
    m_crc = static_cast<uint32_t>(crc32(m_crc, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(produced)));
    m_size += static_cast<uint64_t>(produced);
    if (produced == 0 && (m_crc != m_expectedCrc || m_size != m_expectedSize))
        return UNZ_CRCERROR;
    return produced;
}

int ZipCryptoReader::close()
{
    if (m_inflating)
        inflateEnd(&m_stream);
    m_inflating = false;
    m_finished = false;
    m_size = 0;
    if (!m_open)
        return UNZ_OK;
    m_open = false;
    return unzCloseCurrentFile(zipCryptoReaderHandle(m_unzip));
}
