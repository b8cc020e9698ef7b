#pragma once

#include <cstdint>

// The reslice settings that the reslice 3-D display fills in: 37 32-bit
// words, passed by value and copied whole. Lengths in micrometres unless
// said otherwise.
struct _resliceParams {
    std::int32_t elementCount = 0;
    std::int32_t pitch = 0;
    std::int32_t radius = 0;
    std::int32_t motorRadius = 0;
    std::int32_t depthOffset = 0;
    std::int32_t needleAngle = 0;
    std::int32_t lines = 0;
    std::int32_t samples = 0;
    std::int32_t outputHeight = 0;
    std::int32_t outputWidth = 0;
    std::int32_t depth = 0;  // mm
    std::int32_t samplingFrequency = 0;  // Hz
    std::int32_t sweepAngle = 0;
    std::int32_t micronsX = 0;
    std::int32_t micronsY = 0;
    float resliceY = 0.0f;  // mm
    float resliceZ = 0.0f;  // mm
    float resliceAngle = 0.0f;  // radians
    std::int32_t unused18 = 0;
    std::int32_t unused19 = 0;
    std::int32_t thickness = 0;
    float needleOrigin[3] = {0.0f, 0.0f, 0.0f};  // mm
    float needleDirection[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t thicknessStep = 0;
    std::int32_t rRange = 0;
    std::int32_t thetaRange = 0;
    std::int32_t psiRange = 0;
    std::int32_t shepThreshold = 0;
    float frameAngle = 0.0f;  // degrees between frames
    std::int32_t framesPerVolume = 0;
    std::int32_t lineDensity = 0;
    std::int32_t interpMethod = 0;
    std::int32_t filterMethod = 0;
};

static_assert(sizeof(_resliceParams) == 37 * 4, "the record is 37 words");
