#pragma once

#include <array>

// One named bit field of a rayline entry. A width of 0: the field does not
// exist in that layout.
struct RaylineParameter {
    int index;
    int group;
    int firstBit;
    int bits;
    const char* name;
    bool isSigned;
};

// The rayline parameters by index.
enum RaylineParameterIndex : int {
    rpFrameFlags = 0,
    rpLineDuration = 1,
    rpTempoBeforeShoot = 2,
    rpBaseShootData = 3,
    rpRepeatShoot = 4,
    rpTempoBeforeCoefs = 5,
    rpEnableReception = 6,
    rpBaseFilterCoefs = 7,
    rpCountFilterCoefs = 8,
    rpBaseGainCoefs = 9,
    rpCountGainCoefs = 10,
    rpTgcOffset = 11,
    rpTempoBeforeDL = 12,
    rpBaseDL = 13,
    rpCountDL = 14,
    rpLoadValueDL = 15,
    rpBaseL2L = 16,
    rpCountL2L = 17,
    rpOutScaleL2L = 18,
    rpCoefL2L = 19,
    rpAccumL2L = 20,
    rpPIFlashSuppress = 21,
    rpBaseCoefRcvA = 22,
    rpBaseCoefRcvB = 23,
    rpBaseCoefRcvC = 24,
    rpBaseCoefRcvD = 25,
    rpDecimRcvA = 26,
    rpDecimRcvB = 27,
    rpDecimRcvC = 28,
    rpDecimRcvD = 29,
    rpOutScaleRcvA = 30,
    rpOutScaleRcvB = 31,
    rpOutScaleRcvC = 32,
    rpOutScaleRcvD = 33,
    rpSubDecimRcvA = 34,
    rpSubDecimRcvB = 35,
    rpSubDecimRcvC = 36,
    rpSubDecimRcvD = 37,
    rpSerializeFIRs = 38,
    rpSumFIRs = 39,
    rpHilbertPhase = 40,
    rpEnvDecim = 41,
    rpEnvGain = 42,
    rpUsDataSel = 43,
    rpDspInt = 44,
    rpContinuousWave = 45,
    rpContinuousWaveHW = 46,
    rpTempoUsDataRF = 47,
    rpTempoBeforeSavingUsData = 48,
    rpTempLoadMux = 49,
    rpUsDataCount = 50,
    rpRaylineTestPoints = 51,
    rpBoundMin = 52,
    rpBoundMax = 53,
    rpBoundActivate = 54,
    rpPostInc3DAddr = 55,
    rpRfMode = 56,
    rpRfHeader = 57,
    rpRfHeaderID = 58,
    rpRfDecim = 59,
    rpRfFrameTag = 60,
    rpMaxFrameNumInVol = 61,
    rpAccumALPI = 62,
    rpTnTeeDuplexTriplex = 63,
    rpTnTeeRaylineMode = 64,
    rpDizeMuxEnable = 65,
    rpDizeMuxDelay = 66,
    rpDizeMuxTableStartAddr = 67,
    rpDizeMuxPostIncEnable = 68,
};

// The 69 rayline parameters in the two register layouts of the hardware
// generations: A before PCI version 3, B from it on.
namespace RaylineParameterMap {

constexpr int kCount = 69;
using Layout = std::array<RaylineParameter, kCount>;

const Layout& layout(bool layoutB);

} // namespace RaylineParameterMap
