#include "platform/avi/AviCompressor.h"

#include <iterator>

namespace platform::avi {
namespace {

constexpr AviCompressor kCompressors[] = {
    {"Uncompressed", 0, nullptr},
    {"XVID", makeFourcc('X', 'V', 'I', 'D'), "mpeg4"},
};

} // namespace

const AviCompressor* findCompressor(std::string_view name)
{
    for (const AviCompressor& compressor : kCompressors) {
        if (name == compressor.name)
            return &compressor;
    }
    return nullptr;
}

} // namespace platform::avi
