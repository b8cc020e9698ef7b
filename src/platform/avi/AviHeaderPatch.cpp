#include "platform/avi/AviHeaderPatch.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::avi {
namespace {

// Offsets inside the data of a stream header chunk.
constexpr std::size_t kScale = 20;
constexpr std::size_t kRate = 24;
constexpr std::size_t kSuggestedBufferSize = 36;
constexpr std::size_t kStreamHeaderBytes = 56;
// The headers lie in the file's first list; its reserved room is well
// inside this.
constexpr std::size_t kHeadBytes = 64 * 1024;

void put32(std::vector<char>& bytes, std::size_t at, uint32_t value)
{
    for (unsigned b = 0; b < 4; ++b)
        bytes[at + b] = static_cast<char>(value >> (8 * b));
}

} // namespace

bool patchStreamHeader(const std::string& path, uint32_t scale, uint32_t rate, uint32_t suggestedBufferSize)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return false;
    std::vector<char> head(kHeadBytes);
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    file.clear();
    // "strh", its size, then the stream type "vids".
    for (std::size_t at = 12; at + 8 + kStreamHeaderBytes <= head.size(); ++at) {
        if (std::memcmp(&head[at], "strh", 4) != 0 || std::memcmp(&head[at + 8], "vids", 4) != 0)
            continue;
        const std::size_t data = at + 8;
        put32(head, data + kScale, scale);
        put32(head, data + kRate, rate);
        put32(head, data + kSuggestedBufferSize, suggestedBufferSize);
        file.seekp(static_cast<std::streamoff>(data + kScale));
        file.write(&head[data + kScale], kSuggestedBufferSize + 4 - kScale);
        return static_cast<bool>(file.flush());
    }
    return false;
}

} // namespace platform::avi
