/*
 * Collects the Doppler settings into one value that is copied and compared as a whole. PWProcessor
 * stores a set by value and hands it out by copying, so changing a copy obtained from
 * GetDopplerParams leaves the processor as it was.
 */
#pragma once

#include <cstdint>

// Spectral (PW and CW) and vector Doppler processing.
class prmsPwDoppler {
public:
    prmsPwDoppler() = default;
    prmsPwDoppler(const prmsPwDoppler&) = default;
    prmsPwDoppler& operator=(const prmsPwDoppler&) = default;

    // The reserved fields are compared too, so a difference in one of them alone makes two sets
    // unequal.
    bool operator==(const prmsPwDoppler&) const = default;

    std::int32_t m_reservedHead1 = 0;
    std::int32_t m_reservedHead2 = 0;
    std::int32_t m_reservedHead3 = 0;
    // Pulse repetition period in microseconds.
    std::int32_t m_prp = 0;
    std::int32_t m_txFreq = 0;
    std::int32_t m_decimation = 1;
    // In Hz.
    std::int32_t m_wallFilterCutoff = 0;
    std::int32_t m_filterLength = 0;
    bool m_spectralTdi = false;
    std::int32_t m_gateSamples = 0;
    std::int32_t m_audioVolume = 0;
    std::int32_t m_audioShift = 0;
    std::int32_t m_fftSize = 0;
    std::int32_t m_lpfCutoff = 0;
    std::int32_t m_audioMaskBits = 0;
    std::int32_t triplexGapBlendLengh = 0;
    std::int32_t m_gapTransientLength = 0;
    std::int32_t m_vecReceiveAngle = 0;
    std::int32_t m_vecGain = 0;
    std::int32_t m_forgettingFactor = 0;
    std::int32_t m_reservedVec = 0;
    std::int32_t m_correlationSamples = 0;
    std::int32_t m_vecSpectrumMethod = 0;
    // This and the next field start at 100 and m_vecNoiseLevel at 1, so a zeroed record differs
    // from a default one.
    std::int32_t m_vecVelocityScale = 100;
    std::int32_t m_vecMaxVelocityFactor = 100;
    std::int32_t m_vecNoiseLevel = 1;
    std::int32_t m_audioSmoothFilterSize = 0;
    std::int32_t m_wallFilterInitSamples = 0;
    std::int32_t m_wallFilterOrderDuplex = 3;
    std::int32_t m_framesSkipped = 0;
    std::int32_t m_framesBeforeSkip = 0;
    // Word order of a CW sample pair; swapped on the fourth hardware generation.
    std::int32_t m_cwIIndex = 0;
    std::int32_t m_cwQIndex = 1;
    std::int32_t m_cwWallFilterOrder = 0;
    std::int32_t m_dopplerGain = 0;
    std::int32_t m_digitalGainMin = 0;
    std::int32_t m_digitalGainRange = 0;
    std::int32_t m_pwSmoothing = 0;
    std::int32_t m_cwAudioDigitalGain = 0;
    std::int32_t m_cwLpfCutoff = 0;
};
