#include "platform/OaLinkRecords.h"

#include <cstring>
#include <utility>

namespace {

// The pixel bytes a record may own: its length when that is positive and
// pixels came with it, otherwise none.
size_t ownedLength(const oaImageInfo& info, const uchar* pixels)
{
    return (pixels && info.length > 0) ? static_cast<size_t>(info.length) : 0;
}

std::unique_ptr<uchar[]> copyPixels(const uchar* pixels, size_t length)
{
    if (length == 0)
        return nullptr;
    std::unique_ptr<uchar[]> copy(new uchar[length]);
    std::memcpy(copy.get(), pixels, length);
    return copy;
}

} // namespace

oaFrameData::oaFrameData(const oaImageInfo* imageInfo, uchar* pixels) : bits(pixels)
{
    if (imageInfo)
        std::memcpy(&info, imageInfo, sizeof(oaImageInfo));
}

OAData::OAData(const oaImageInfo& imageInfo, const uchar* pixels) : info(imageInfo)
{
    const size_t length = ownedLength(imageInfo, pixels);
    info.length = static_cast<int32_t>(length);
    bits = copyPixels(pixels, length);
}

OAData::OAData(const OAData& other) : OAData(other.info, other.bits.get())
{
}

OAData::OAData(OAData&& other) noexcept : info(other.info), bits(std::move(other.bits))
{
    other.info.length = 0;
}

OAData& OAData::operator=(const OAData& other)
{
    if (this != &other)
        *this = OAData(other);
    return *this;
}

OAData& OAData::operator=(OAData&& other) noexcept
{
    if (this == &other)
        return *this;
    info = other.info;
    bits = std::move(other.bits);
    other.info.length = 0;
    return *this;
}

OAData::~OAData() = default;
