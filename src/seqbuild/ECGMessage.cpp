/*
 * Converts a message to and from eight little-endian bytes, kind first, then value. Read undoes
 * Bytes, whereas Write yields the same two fields as native ints.
 */
#include "seqbuild/ECGMessage.h"

namespace {

uint32_t readWord(const unsigned char* bytes)
{
    // Widening before the shift matters: a byte promoted to int and shifted by 24 could reach the
    // sign bit.
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void writeWord(unsigned char* bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(word >> (8 * i));
}

} // namespace

void ECGMessage::Read(const unsigned char* bytes)
{
    m_kind = static_cast<ecgInformation>(static_cast<int32_t>(readWord(bytes)));
    m_value = static_cast<int32_t>(readWord(bytes + 4));
}

void ECGMessage::Write(int* words) const
{
    words[0] = m_kind;
    words[1] = m_value;
}

std::array<unsigned char, ECGMessage::kBytes> ECGMessage::Bytes() const
{
    std::array<unsigned char, kBytes> bytes{};
    writeWord(bytes.data(), static_cast<uint32_t>(m_kind));
    writeWord(bytes.data() + 4, static_cast<uint32_t>(m_value));
    return bytes;
}
