/*
 * Fills the three records that drive spectral Doppler processing from the variable reader and
 * gives the signed velocity step of one pixel row. Many fields are read straight from a variable,
 * but a few are derived from fields read earlier in the same function, so the order of the
 * assignments matters. Fields not assigned here keep the values the caller's records came with.
 */
#include "Display/SpectralSettings.h"

#include "Display/SweepColumns.h"
#include "Presets/CModeVariableCollection.h"
#include "commonui/CDopplerScaling.h"
#include "sysutil/sysutil.h"
#include "variables/VariableReader.h"

#include <cmath>

namespace {

// Both spectral kinds show 128-bin spectra.
constexpr int kFftSize = 128;
// The fourth hardware generation delivers continuous-wave pairs Q first.
constexpr int kSwappedPairHardware = 4;

} // namespace

void ReadSpectralRecords(const VariableReader& variables, const CModeVariableCollection* modes, prmsMapPw& map,
                         prmsPwSpectrum& spectrum, prmsPwDoppler& doppler)
{
    const auto readInt = [&variables](const char* id, int fallback = 0) {
        return variables.GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    map.m_gamma = readInt("Gamma");
    map.m_noiseLevel = readInt("Noise Level");
    map.m_saturationLevel = readInt("Saturation Level");
    map.m_logExpPivot = readInt("Spectrum Map LogExp Pivot Point", 50);
    map.m_dynamicRange = readInt("Spectrum Dynamic Range", 400);
    map.m_reject = readInt("Spectrum Reject", 100);

    spectrum.m_lrp = readInt("Lrp");
    spectrum.m_invert = readInt("Invert");
    spectrum.m_baseline = readInt("Baseline");

    doppler.m_prp = readInt("Prp");
    doppler.m_audioVolume = readInt("Audio Volume");
    doppler.m_audioShift = readInt("Audio Shift");
    doppler.m_txFreq = readInt("PW Tx Freq");
    doppler.m_decimation = readInt("PW Decimation", 1);
    // Needs m_prp from above; while that is 0 or less the cutoff is 0. The result is truncated,
    // not rounded.
    doppler.m_wallFilterCutoff = SweepColumns::WallFilter(readInt("Wall Filter"), doppler.m_prp, false);
    doppler.m_lpfCutoff = readInt("LPFCutoff");
    doppler.m_fftSize = kFftSize;
    doppler.m_filterLength = kFftSize;
    doppler.m_framesBeforeSkip = readInt("Frames Before Skip");
    doppler.m_framesSkipped = readInt("Frames Skipped");
    doppler.m_audioMaskBits = readInt("Num Bit in Audio Mask", 1);
    doppler.triplexGapBlendLengh = readInt("Gap Blend Length (Tri)", 8);
    doppler.m_gapTransientLength = readInt("Gap Transient Length (Tri)", 8);
    doppler.m_audioSmoothFilterSize = readInt("Audio Smooth Filter Size");
    doppler.m_cwWallFilterOrder = readInt("CW Wall Filter Order");
    doppler.m_wallFilterInitSamples = readInt("Wall Filter Num Init Sample", 31);
    doppler.m_wallFilterOrderDuplex = readInt("Wall Filter Order (Duplex)", 3);
    doppler.m_dopplerGain = readInt("Doppler Gain", 50);
    doppler.m_digitalGainMin = readInt("Doppler Digital Gain Min");
    doppler.m_digitalGainRange = readInt("Doppler Digital Gain Range");
    doppler.m_pwSmoothing = readInt("PW Smoothing");
    const bool swapped = modes && modes->getHWVersion() == kSwappedPairHardware;
    doppler.m_cwIIndex = swapped ? 1 : 0;
    doppler.m_cwQIndex = swapped ? 0 : 1;
    // Uses the decimation read above, so this has to follow it.
    doppler.m_gateSamples =
        sysutil::CalcNumRFSamples(readInt("Gate Size"), readInt("Sound Velocity", 1540), doppler.m_decimation);
}

CValue SpectralVelocityPerPixel(const prmsPwSpectrum& spectrum)
{
    // The scale's own sign is dropped so that the invert setting alone decides it: 0.002 per pixel
    // becomes -0.2 cm/s with m_invert 0 and 0.2 cm/s with any other value.
    const double perPixel = std::fabs(CDopplerScaling::GetVelPerPixel()) * 100.0;
    return CValue(spectrum.m_invert == 0 ? -perPixel : perPixel, CValue::UNIT_CM_S);
}
