#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>

// Reads the current entry of an open archive that carries the zip format's
// traditional encryption. Debian's minizip is built without decryption, so
// the entry's raw bytes are decrypted here and inflated with zlib; the
// entry's checksum and size are checked at the end.
class ZipCryptoReader {
public:
    ZipCryptoReader() = default;
    ZipCryptoReader(const ZipCryptoReader&) = delete;
    ZipCryptoReader& operator=(const ZipCryptoReader&) = delete;
    ~ZipCryptoReader();

    // unzip is the archive's reading handle. False, with the entry closed,
    // for a wrong password or a method other than stored or deflated.
    bool open(void* unzip, const char* password);
    // Like unzReadCurrentFile: bytes read, 0 at the end, negative on error
    // (damaged data, a wrong checksum or size).
    int read(char* out, unsigned size);
    // 0 when the entry closed cleanly.
    int close();

private:
    void updateKeys(unsigned char plain);
    unsigned char decrypt(unsigned char cipher);
    int fill();

    void* m_unzip = nullptr;
    bool m_open = false;
    bool m_deflated = false;
    bool m_finished = false;
    uint32_t m_keys[3] = {};
    uint32_t m_expectedCrc = 0;
    uint64_t m_expectedSize = 0;
    uint32_t m_crc = 0;
    uint64_t m_size = 0;
    z_stream m_stream{};
    bool m_inflating = false;
    std::array<unsigned char, 32768> m_input{};
};
