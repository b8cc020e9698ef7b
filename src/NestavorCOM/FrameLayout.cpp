#include "NestavorCOM/FrameLayout.h"

#include "nestavor_old/dataParser.h"
#include "platform/SafeArray.h"
#include "utility/uData.h"

#include <algorithm>
#include <initializer_list>

namespace NestavorCOM {

std::uint32_t NormaliseDataType(int type)
{
    static constexpr std::uint32_t kSingle[] = {
        0x2,    0x4,    0x8,     0x10,    0x20,    0x40,    0x80,     0x100,    0x200,    0x400,     0x800,
        0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x100000, 0x200000, 0x10000000,
    };
    const auto value = static_cast<std::uint32_t>(type);
    return std::find(std::begin(kSingle), std::end(kSingle), value) != std::end(kSingle) ? value
                                                                                          : std::uint32_t{udtScreen};
}

FrameLayout FrameLayoutFor(std::uint32_t type, int width, int height)
{
    const auto w = static_cast<std::uint32_t>(std::max(width, 0));
    const auto h = static_cast<std::uint32_t>(std::max(height, 0));
    auto among = [type](std::initializer_list<std::uint32_t> types) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    if (among({udtScreen, udtBPost32, udtColorCombined, udtElastoCombined}))
        return {VT_I4, w, h};
    if (among({udtBPost, udtMPost, udtContrast, udtElastoOverlay, udtColorSpectrumRF, udtMRF}))
        return {VT_UI1, w, h};
    if (type == udtPWSpectrum)
        return {VT_I2, w, h};
    if (among({udtRF, udtMPre, udtPWRF, udtColorRF}))
        return {VT_I2, h, w};
    if (type == udtColorVelocityVariance)
        return {VT_UI1, w, 2 * h};
    if (among({udtGPS1, udtGPS2}))
        return {VT_R8, h, w};
    return {VT_UI1, h, w};
}

bool FrameArrayFits(const FrameLayout& layout)
{
    // Both dimensions are below 2^32, so their product fits in 64 bits.
    const std::uint64_t elements = std::uint64_t{layout.first} * layout.second;
    const std::uint64_t size = SafeArray::SizeOf(layout.element);
    return size != 0 && elements <= dataParser::kMaxFrameSize / size;
}

} // namespace NestavorCOM
