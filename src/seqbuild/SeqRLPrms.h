#pragma once

#include "hwdriver/LineType.h"

#include <cstdint>

// The sequencer's names of the line types.
inline constexpr LineType LineRF = ltRF;
inline constexpr LineType LineColor = ltColor;
inline constexpr LineType LineMPre = ltM;
inline constexpr LineType LinePW = ltPW;
inline constexpr LineType LineQLNE = ltQLNE;
inline constexpr LineType LineSDUVRF = ltSDUVRF;
inline constexpr LineType LineDAQ = ltPlaneWave;
inline constexpr LineType LineBlank = ltBlank;

// One rayline of a sequence: its transmit shoot and receive focus, timing in
// 25 ns ticks, gain curve and data path. Each field feeds the rayline
// parameter named beside it.
struct SeqRLPrms {
    int32_t rxId = 0;            // rpBaseDL, rpCountDL, rpLoadValueDL
    int32_t txId = 0;            // rpBaseShootData
    uint32_t channelMask[2] = {0, 0}; // channels 0 to 31, 32 to 63
    int32_t lineDuration = 0;    // rpLineDuration, rpTempLoadMux
    int32_t countL2L = 0;        // rpCountL2L
    int32_t iFocus = 0;          // transmit zone, chooses the gain curve
    int32_t iLine = 0;           // beam number, chooses the gain curve
    int32_t tgcId = 0;           // negative: the mode sequencer chooses
    LineType lineType = LineRF;
    int32_t tgcOffset = 0;       // rpTgcOffset
    int32_t l2lScale = 0;        // rpOutScaleL2L
    int32_t l2lAccum = 0;        // rpAccumL2L
    int32_t flashSuppress = 0;   // rpPIFlashSuppress
    int32_t dataSel = 0;         // rpUsDataSel
    int32_t samples = 0;         // rpUsDataCount
    int32_t rfMode = 0;          // rpRfMode
    int32_t hasHeader = 0;       // rpRfHeader
    int32_t hdrId = 0;           // rpRfHeaderID
    int32_t rfDecim = 0;         // rpRfDecim
    int32_t tag = 0;             // rpRfFrameTag
    int32_t maxCounter = 0;      // rpMaxFrameNumInVol
    int32_t tbs = 0;             // rpTempoBeforeShoot
    int32_t tbdl = 0;            // rpTempoBeforeDL
    int32_t tbfsave = 0;         // rpTempoUsDataRF
    int32_t tbsave = 0;          // rpTempoBeforeSavingUsData
    int32_t tinhib = 0;          // rpEnableReception
    int32_t cw = 0;              // rpContinuousWave, rpContinuousWaveHW
    int32_t teeMode = 0;         // rpTnTeeRaylineMode, 0 to 5
    int32_t sync = 0;            // bit 3 of the previous line's rpFrameFlags
    int32_t dizeMuxEnable = 0;   // the probe's breast-scanner flag
    int32_t dizeMuxDelay = 0;    // rpDizeMuxDelay
    int32_t repeatShoot = 0;     // rpRepeatShoot
};
