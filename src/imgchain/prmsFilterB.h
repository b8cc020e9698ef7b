/*
 * Carries the settings as one plain value of 32-bit integers, with no logic of its own. Copying
 * and equality are member-wise, so a new field is covered by both without further code.
 * prmsFilterBxIq derives from this class, so the fields here are part of that larger set too.
 */
#pragma once

#include <cstdint>

// The B-mode filter chain: persistence, the RF overlay trace, scan-converter
// smoothing, the adaptive speckle filters, seed detection and the
// enhancement filter's setting set.
class prmsFilterB {
public:
    prmsFilterB() = default;
    prmsFilterB(const prmsFilterB&) = default;
    prmsFilterB& operator=(const prmsFilterB&) = default;

    // The defaulted equality of prmsFilterBxIq compares this base part first, so a field added
    // here also decides whether two compound sets are equal.
    bool operator==(const prmsFilterB&) const = default;

    // The fields start at 0 except m_rfDrawLine, so a default-constructed set is not equal to one
    // filled with zeros.
    std::int32_t m_persistence = 0;
    std::int32_t m_accumulator = 0;
    // -2: no RF trace shown; -1: a trace type without a line.
    std::int32_t m_rfDrawLine = -2;
    std::int32_t m_rfLineType = 0;
    std::int32_t m_rfNumLines = 0;
    std::int32_t m_filterType = 0;
    std::int32_t m_sharpenSC = 0;
    std::int32_t m_bilinearSC = 0;
    std::int32_t m_asrSmoothLevel = 0;
    std::int32_t m_asrLineStrength = 0;
    std::int32_t m_asrWeight = 0;
    std::int32_t m_asrContrast = 0;
    std::int32_t m_asrLpCut = 0;
    std::int32_t m_newAsrFlag = 0;
    std::int32_t m_newAsrWeight = 0;
    std::int32_t m_newAsrFullNorm = 0;
    std::int32_t m_newAsrTensorSigma = 0;
    std::int32_t m_newAsrSigmaMP = 0;
    std::int32_t m_newAsrSigmaMM = 0;
    std::int32_t m_newAsrLpcCutOff = 0;
    std::int32_t m_newAsrLpfCutOff = 0;
    std::int32_t m_newAsrTensorSize = 0;
    std::int32_t m_newAsrIndex = 0;
    std::int32_t m_newAsrDecX = 0;
    std::int32_t m_newAsrDecY = 0;
    std::int32_t m_reservedFilter = 0;
    std::int32_t m_seedDetectFlag = 0;
    std::int32_t m_seedDetectThreshold = 0;
    std::int32_t m_seedBrightnessThreshold = 0;
    std::int32_t m_seedInitialThreshold = 0;
    std::int32_t m_seedBackgroundThreshold = 0;
    std::int32_t m_seedSlope = 0;
    std::int32_t m_seedAValue = 0;
    std::int32_t m_clarityFilterIndex = 0;
    std::int32_t m_clarityGopType = 0;
    std::int32_t m_cvDiParamType = 0;
    std::int32_t m_cvDiParamValue = 0;
};
