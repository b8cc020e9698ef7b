#include "lumbo/ImageRects.h"

#include "sysutil/sysutil.h"
#include "variables/CVariable.h"
#include "variables/CVariableCollection.h"
#include "variables/VariableChangeSet.h"

#include <algorithm>
#include <climits>

namespace lumbo {

namespace {

constexpr int kDefaultSpeedOfSound = 1540;

int imageRectsInt(const CVariableCollection& modes, const char* name, int fallback)
{
    const CVariable<int>* variable = modes.FindIntVariable(name);
    return variable ? variable->GetValue() : fallback;
}

} // namespace

double SampleSpacing(const CVariableCollection& modes)
{
    int speed = imageRectsInt(modes, "soundvelocity", 0);
    if (speed < 1)
        speed = kDefaultSpeedOfSound;
    return sysutil::GetSampleSize(imageRectsInt(modes, "b-sampl freq", 0), speed);
}

bool FitRectToDepth(const CVariableCollection& modes, int depthMm, URect& rect)
{
    const double spacing = SampleSpacing(modes);
    if (!(spacing > 0.0))
        return false;
    const double exact = std::clamp(depthMm * 1000.0 / spacing, double(INT_MIN), double(INT_MAX));
    const int samples = static_cast<int>(exact);
    rect.top = 0;
    rect.bottom = samples - samples % 8;
    return true;
}

void FitImageRectsToDepths(const CVariableCollection& modes)
{
    for (const ImageRectNames& entry : kImageRects) {
        const CVariable<int>* depth = modes.FindIntVariable(entry.depth);
        const CVariable<URect>* variable = modes.FindRectVariable(entry.rect);
        if (!depth || !variable)
            continue;
        URect rect = variable->GetValue();
        VariableChangeSet discarded;
        if (FitRectToDepth(modes, depth->GetValue(), rect))
            modes.SetVariable(entry.rect, rect, &discarded, CVariableCollection::UPDATE_NONE);
    }
}

} // namespace lumbo
