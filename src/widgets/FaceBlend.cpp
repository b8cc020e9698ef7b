#include "widgets/FaceBlend.h"

#include "platform/gui/GdiplusBrush.h"

void applyFaceBlend(Gdiplus::GradientRamp& ramp, const FaceBlend& blend)
{
    const float factors[] = {0.0f, blend.focus, 1.0f};
    const float positions[] = {0.0f, blend.scale, 1.0f};
    ramp.SetBlend(factors, positions, 3);
    if (blend.bell)
        ramp.SetBlendBellShape(blend.focus, blend.scale);
    if (blend.triangle)
        ramp.SetBlendTriangularShape(blend.focus, blend.scale);
    ramp.SetGammaCorrection(blend.gamma);
}
