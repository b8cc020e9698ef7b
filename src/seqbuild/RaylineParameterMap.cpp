#include "seqbuild/RaylineParameterMap.h"

namespace {

// Name, layout A (group, first bit, bits), layout B, signed.
struct Row {
    const char* name;
    int a[3];
    int b[3];
    bool isSigned;
};

constexpr Row kRows[RaylineParameterMap::kCount] = {
    {"rpFrameFlags", {0, 16, 8}, {0, 16, 8}, false},
    {"rpLineDuration", {0, 0, 16}, {0, 0, 16}, false},
    {"rpTempoBeforeShoot", {2, 17, 9}, {2, 18, 9}, false},
    {"rpBaseShootData", {2, 0, 17}, {2, 0, 18}, false},
    {"rpRepeatShoot", {0, 0, 0}, {2, 27, 8}, false},
    {"rpTempoBeforeCoefs", {1, 0, 8}, {1, 0, 8}, false},
    {"rpEnableReception", {1, 379, 11}, {1, 448, 16}, false},
    {"rpBaseFilterCoefs", {1, 8, 17}, {1, 8, 18}, false},
    {"rpCountFilterCoefs", {1, 25, 12}, {1, 26, 12}, false},
    {"rpBaseGainCoefs", {1, 37, 17}, {1, 38, 18}, false},
    {"rpCountGainCoefs", {1, 54, 12}, {1, 56, 12}, false},
    {"rpTgcOffset", {1, 66, 12}, {1, 68, 12}, false},
    {"rpTempoBeforeDL", {1, 78, 8}, {1, 80, 8}, false},
    {"rpBaseDL", {1, 86, 17}, {1, 88, 18}, false},
    {"rpCountDL", {1, 103, 9}, {1, 106, 11}, false},
    {"rpLoadValueDL", {1, 112, 9}, {1, 117, 9}, false},
    {"rpBaseL2L", {1, 121, 17}, {1, 126, 18}, false},
    {"rpCountL2L", {1, 138, 16}, {1, 144, 16}, false},
    {"rpOutScaleL2L", {1, 258, 3}, {1, 264, 3}, false},
    {"rpCoefL2L", {1, 252, 6}, {1, 258, 6}, false},
    {"rpAccumL2L", {1, 261, 1}, {1, 267, 1}, false},
    {"rpPIFlashSuppress", {0, 0, 0}, {1, 268, 1}, false},
    {"rpBaseCoefRcvA", {1, 154, 12}, {1, 160, 12}, false},
    {"rpBaseCoefRcvB", {1, 166, 12}, {1, 172, 12}, false},
    {"rpBaseCoefRcvC", {1, 178, 12}, {1, 184, 12}, false},
    {"rpBaseCoefRcvD", {1, 190, 12}, {1, 196, 12}, false},
    {"rpDecimRcvA", {1, 202, 6}, {1, 208, 6}, false},
    {"rpDecimRcvB", {1, 208, 6}, {1, 214, 6}, false},
    {"rpDecimRcvC", {1, 214, 6}, {1, 220, 6}, false},
    {"rpDecimRcvD", {1, 220, 6}, {1, 226, 6}, false},
    {"rpOutScaleRcvA", {1, 226, 3}, {1, 232, 3}, false},
    {"rpOutScaleRcvB", {1, 229, 3}, {1, 235, 3}, false},
    {"rpOutScaleRcvC", {1, 232, 3}, {1, 238, 3}, false},
    {"rpOutScaleRcvD", {1, 235, 3}, {1, 241, 3}, false},
    {"rpSubDecimRcvA", {1, 238, 3}, {1, 244, 3}, false},
    {"rpSubDecimRcvB", {1, 241, 3}, {1, 247, 3}, false},
    {"rpSubDecimRcvC", {1, 244, 3}, {1, 250, 3}, false},
    {"rpSubDecimRcvD", {1, 247, 3}, {1, 253, 3}, false},
    {"rpSerializeFIRs", {1, 250, 1}, {1, 256, 1}, false},
    {"rpSumFIRs", {1, 251, 1}, {1, 257, 1}, false},
    {"rpHilbertPhase", {1, 262, 3}, {1, 269, 3}, false},
    {"rpEnvDecim", {1, 265, 6}, {1, 272, 6}, false},
    {"rpEnvGain", {1, 271, 8}, {1, 278, 8}, false},
    {"rpUsDataSel", {1, 279, 2}, {1, 286, 2}, false},
    {"rpDspInt", {1, 295, 4}, {1, 300, 4}, false},
    {"rpContinuousWave", {1, 491, 1}, {1, 597, 1}, false},
    {"rpContinuousWaveHW", {0, 0, 0}, {1, 598, 1}, false},
    {"rpTempoUsDataRF", {1, 475, 16}, {1, 581, 16}, false},
    {"rpTempoBeforeSavingUsData", {1, 422, 16}, {1, 528, 16}, false},
    {"rpTempLoadMux", {1, 363, 16}, {1, 432, 16}, false},
    {"rpUsDataCount", {1, 281, 14}, {1, 288, 12}, false},
    {"rpRaylineTestPoints", {1, 438, 4}, {1, 544, 4}, false},
    {"rpBoundMin", {1, 442, 16}, {1, 548, 16}, true},
    {"rpBoundMax", {1, 458, 16}, {1, 564, 16}, true},
    {"rpBoundActivate", {1, 474, 1}, {1, 580, 1}, false},
    {"rpPostInc3DAddr", {1, 492, 1}, {1, 599, 1}, false},
    {"rpRfMode", {1, 493, 1}, {1, 600, 1}, false},
    {"rpRfHeader", {1, 494, 1}, {1, 601, 1}, false},
    {"rpRfHeaderID", {1, 495, 2}, {1, 602, 2}, false},
    {"rpRfDecim", {1, 497, 2}, {1, 604, 2}, false},
    {"rpRfFrameTag", {1, 499, 16}, {1, 606, 16}, false},
    {"rpMaxFrameNumInVol", {0, 0, 0}, {1, 622, 14}, false},
    {"rpAccumALPI", {0, 0, 0}, {1, 636, 1}, false},
    {"rpTnTeeDuplexTriplex", {0, 0, 0}, {1, 637, 1}, false},
    {"rpTnTeeRaylineMode", {0, 0, 0}, {1, 638, 3}, false},
    {"rpDizeMuxEnable", {0, 20, 1}, {0, 20, 1}, false},
    {"rpDizeMuxDelay", {0, 21, 24}, {0, 21, 24}, false},
    {"rpDizeMuxTableStartAddr", {0, 45, 15}, {0, 45, 15}, false},
    {"rpDizeMuxPostIncEnable", {0, 60, 1}, {0, 60, 1}, false},
};

constexpr RaylineParameterMap::Layout makeLayout(bool layoutB)
{
    RaylineParameterMap::Layout layout{};
    for (int i = 0; i < RaylineParameterMap::kCount; ++i) {
        const int* place = layoutB ? kRows[i].b : kRows[i].a;
        layout[i] = RaylineParameter{i, place[0], place[1], place[2], kRows[i].name, kRows[i].isSigned};
    }
    return layout;
}

constexpr RaylineParameterMap::Layout kLayoutA = makeLayout(false);
constexpr RaylineParameterMap::Layout kLayoutB = makeLayout(true);

} // namespace

const RaylineParameterMap::Layout& RaylineParameterMap::layout(bool layoutB)
{
    return layoutB ? kLayoutB : kLayoutA;
}
