#include "widgets/EdidMonitorName.h"

#include <cstring>

namespace {
constexpr unsigned int kEdidMinimumSize = 127;
constexpr unsigned int kEdidDescriptorOffsets[] = {54, 72, 90, 108};
constexpr unsigned char kEdidNameTag = 0xFC;
constexpr unsigned int kEdidNameBytes = 12;
} // namespace

bool GetEdidMonitorName(const unsigned char* edid, unsigned int size, std::string& name)
{
    if (!edid || size < kEdidMinimumSize)
        return false;
    name.clear();
    bool found = false;
    for (unsigned int offset : kEdidDescriptorOffsets) {
        if (edid[offset + 3] != kEdidNameTag)
            continue;
        char text[16] = {};
        std::memcpy(text, edid + offset + 5, kEdidNameBytes);
        name += text;
        found = true;
    }
    return found;
}
