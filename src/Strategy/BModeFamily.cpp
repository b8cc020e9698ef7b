#include "Strategy/BModeFamily.h"

#include "actions/CProActionCollection.h"

#include <algorithm>
#include <array>

bool BModeFamily::Contains(imagingMode mode)
{
    // B, M, Dual B, Quad B, Compound, Dual Compound.
    static constexpr std::array<int, 6> kModes{0, 1, 6, 7, 8, 10};
    return std::find(kModes.begin(), kModes.end(), mode) != kModes.end();
}

imagingMode BModeFamily::ModeOf(const std::wstring& name)
{
    return CProActionCollection::GetMode(name.c_str());
}
