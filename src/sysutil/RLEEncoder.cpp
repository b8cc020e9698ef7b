#include "sysutil/RLEEncoder.h"

#include "foundation/kvzMutex.h"
#include "sysutil/BitStreamReader.h"
#include "sysutil/BitStreamWriter.h"
#include "sysutil/DecodedOutput.h"
#include "sysutil/LittleEndian.h"
#include "sysutil/kvzMutexHandleLock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned kLengthBytes = 4;

} // namespace

RLEEncoder::RLEEncoder() : m_mutex(kvzMutex::mtx_create()) {}

RLEEncoder::~RLEEncoder()
{
    kvzMutex::mtx_close(m_mutex);
}

template <typename Writer>
void RLEEncoder::writeRuns(const unsigned char* data, unsigned len, Writer& writer)
{
    unsigned at = 0;
    while (at < len) {
        const unsigned char value = data[at];
        unsigned run = 1;
        while (run < kLongestRun && at + run < len && data[at + run] == value)
            ++run;
        if (run == 1) {
            writer.append(0x100u | value, 9);
        } else {
            writer.append(run, kRunTokenBits - 8);
            writer.append(value, 8);
        }
        at += run;
    }
}

bool RLEEncoder::encode(unsigned char* data, int len, unsigned char** out, int& outLen, int channel)
{
    if (channel < 0 || channel >= kChannels || len < 0 || !out || (len > 0 && !data))
        return false;
    kvzMutexHandleLock guard(m_mutex);
    const size_t size = static_cast<size_t>(len);
    std::vector<unsigned char>& previous = m_previous[channel];
    if (!m_used[channel] || previous.size() != size) {
        previous.assign(size, 0);
        m_used[channel] = true;
    }
    if (m_work.size() < size)
        m_work.resize(size);
    doXor(m_work.data(), data, previous.data(), len);
    const unsigned streamSize = EncodedRunLength(m_work.data(), static_cast<unsigned>(len));
    *out = static_cast<unsigned char*>(std::malloc(streamSize));
    if (!*out) {
        outLen = 0;
        return false;
    }
    outLen = static_cast<int>(RunLengthEncode(m_work.data(), static_cast<unsigned>(len), *out));
    if (len > 0)
        std::memcpy(previous.data(), data, size);
    return true;
}

bool RLEEncoder::decode(unsigned char* stream, int length, unsigned char** out, int& outLen)
{
    if (!out)
        return false;
    *out = nullptr;
    outLen = 0;
    if (length < static_cast<int>(kLengthBytes) || !stream)
        return false;
    kvzMutexHandleLock guard(m_mutex);
    const unsigned n = DecodedRunLength(stream, static_cast<unsigned>(length));
    // Each token takes at least 9 bits and yields at most the longest run:
    // a count beyond that is refused before anything is sized from it.
    const uint64_t tokenBits = uint64_t{static_cast<unsigned>(length) - kLengthBytes} / 4 * 32;
    if (n > tokenBits / 9 * kLongestRun)
        return false;
    return decodeIntoMalloc(n, out, outLen, [&](unsigned char* buffer, unsigned size) {
        return RunLengthDecode(stream, static_cast<unsigned>(length), buffer, size);
    });
}

void RLEEncoder::doXor(unsigned char* to, const unsigned char* a, const unsigned char* b, int len)
{
    for (int i = 0; i < len; ++i)
        to[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}

unsigned RLEEncoder::EncodedRunLength(const unsigned char* data, unsigned len)
{
    BitStreamWriter counter(nullptr);
    writeRuns(data, len, counter);
    return static_cast<unsigned>(kLengthBytes + 4 * counter.finish());
}

unsigned RLEEncoder::RunLengthEncode(const unsigned char* data, unsigned len, unsigned char* out)
{
    LittleEndian::write32(out, len);
    BitStreamWriter writer(out + kLengthBytes);
    writeRuns(data, len, writer);
    return static_cast<unsigned>(kLengthBytes + 4 * writer.finish());
}

std::optional<unsigned> RLEEncoder::RunLengthDecode(const unsigned char* stream, unsigned length, unsigned char* out,
                                                    unsigned outSize)
{
    if (!stream || length < kLengthBytes)
        return std::nullopt;
    const unsigned n = LittleEndian::read32(stream);
    if (n > outSize)
        return std::nullopt;
    BitStreamReader reader(stream + kLengthBytes, length - kLengthBytes);
    unsigned produced = 0;
    while (produced < n) {
        uint32_t single = 0;
        uint32_t count = 1;
        uint32_t value = 0;
        if (!reader.take(1, single))
            return std::nullopt;
        if (!single && !reader.take(kRunTokenBits - 9, count))
            return std::nullopt;
        if (!reader.take(8, value))
            return std::nullopt;
        // A run that would reach past the promised count marks a corrupt stream.
        if (count > n - produced)
            return std::nullopt;
        std::memset(out + produced, static_cast<int>(value), count);
        produced += count;
    }
    return produced;
}

unsigned RLEEncoder::DecodedRunLength(const unsigned char* stream, unsigned length)
{
    return stream && length >= kLengthBytes ? LittleEndian::read32(stream) : 0;
}
