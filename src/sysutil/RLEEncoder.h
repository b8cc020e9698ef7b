#pragma once

#include "platform/HandleTable.h"

#include <cstdint>
#include <optional>
#include <vector>

// Frame-differencing run-length coder with sixteen channels: each channel
// remembers the last frame it coded and codes the next as the XOR
// difference. Stream, little-endian: n (32 bits), then run tokens packed
// MSB first into 32-bit words: 1 + byte for a single byte, 0 + 10-bit
// count + byte for a run of 2 ... 1023. Output is allocated with malloc;
// the caller frees it. The channels share one lock.
class RLEEncoder {
public:
    static constexpr int kChannels = 16;
    static constexpr unsigned kRunTokenBits = 19;
    static constexpr unsigned kLongestRun = (1u << (kRunTokenBits - 9)) - 1;

    RLEEncoder();
    ~RLEEncoder();
    RLEEncoder(const RLEEncoder&) = delete;
    RLEEncoder& operator=(const RLEEncoder&) = delete;

    // False (nothing done) for a channel outside 0 ... 15 or a negative length.
    bool encode(unsigned char* data, int len, unsigned char** out, int& outLen, int channel);
    // Expands a stream of length bytes into the XOR difference it codes;
    // the receiver XORs it with its own previous frame of the channel.
    // False (out null) for a short or inconsistent stream.
    bool decode(unsigned char* stream, int length, unsigned char** out, int& outLen);

protected:
    void doXor(unsigned char* to, const unsigned char* a, const unsigned char* b, int len);
    unsigned EncodedRunLength(const unsigned char* data, unsigned len);
    unsigned RunLengthEncode(const unsigned char* data, unsigned len, unsigned char* out);
    // The bytes expanded into out (at most outSize), or nothing for a bad stream.
    std::optional<unsigned> RunLengthDecode(const unsigned char* stream, unsigned length, unsigned char* out,
                                            unsigned outSize);
    // n from the stream's first word; 0 for a stream shorter than the word.
    unsigned DecodedRunLength(const unsigned char* stream, unsigned length);

private:
    // Appends the run tokens of data to writer.
    template <typename Writer>
    static void writeRuns(const unsigned char* data, unsigned len, Writer& writer);

    platform::Handle m_mutex;
    std::vector<unsigned char> m_previous[kChannels];
    bool m_used[kChannels] = {};
    std::vector<unsigned char> m_work;
};
