#pragma once

#include "Measurements/CAutoTrace.h"
#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CAutoTraceMeasurementActionControl.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// A dark disc on a bright 64 by 48 image, traced by the real follicle
// engine from its centre in the controller's automatic mode: the active
// follicle gets a valid boundary with some contours to choose from. The
// image stays with the caller while the engine may read it.
inline void TraceFollicleDisc(CAutoTraceMeasurementActionControl& control, std::vector<std::uint8_t>& image)
{
    CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eFollicleEngine);
    CAutoTraceComputeEngine::SetImageMask(nullptr, 0, 0);
    image.assign(64 * 48, 200);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (std::hypot(x - 32, y - 24) <= 12)
                image[std::size_t(y) * 64 + x] = 20;
    CAutoTrace::ResetInputImg(image.data(), Gdiplus::Rect{0, 0, 64, 48});
    control.enterAutoTrace(true);
    control.calcMeasurementTool(UPoint(32, 24), 0, 0);
}
