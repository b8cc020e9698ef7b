#pragma once

namespace Gdiplus {
class GradientRamp;
} // namespace Gdiplus

// The blend that the linear and path faces share: factors 0, focus, 1 at
// positions 0, scale, 1, replaced by a bell and then by a triangle shape
// when those are on.
struct FaceBlend {
    float focus = 0;
    float scale = 1;
    bool bell = false;
    bool triangle = false;
    bool gamma = false;
};

void applyFaceBlend(Gdiplus::GradientRamp& ramp, const FaceBlend& blend);
