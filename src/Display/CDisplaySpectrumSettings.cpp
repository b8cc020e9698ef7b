// The spectral Doppler display's settings: the variables it reads, the
// processor's records built from them, and the copy made for cine review.
#include "Display/CDisplaySpectrum.h"

#include "Display/SpectralSettings.h"

#include "commonui/spectralTraceData.h"

#include <algorithm>
#include <cmath>

namespace {

// Links the spectral display to its settings: a table names the variables to request, and further
// methods carry their values into the processor. ReadKindSettings fills only what this kind adds
// to the records, Init connects the shared trace object, and CopyProcessor brings a review copy's
// processor to the state of its source. The continuous-wave choice is derived from the imaging
// mode in both the settings and the copy path, so the two must keep using the same test.
struct SpectrumAssignment {
    const char* id;
    EVariableType type;
};

const SpectrumAssignment kSpectrumAssignments[] = {
    {"Baseline", VARTYPE_INTEGER},
    {"Trace color", VARTYPE_COLOR},
    {"Invert", VARTYPE_INTEGER},
    {"Scroll Type", VARTYPE_INTEGER},
    {"Chroma", VARTYPE_INTEGER},
    {"Gamma", VARTYPE_INTEGER},
    {"Lrp", VARTYPE_INTEGER},
    {"Prp", VARTYPE_INTEGER},
    {"PW Tx Freq", VARTYPE_INTEGER},
    {"Live", VARTYPE_INTEGER},
    {"Gate Size", VARTYPE_INTEGER},
    {"Wall Filter", VARTYPE_INTEGER},
    {"Spectral TDI", VARTYPE_STRING},
    {"PW Smoothing", VARTYPE_INTEGER},
    {"Audio Volume", VARTYPE_INTEGER},
    {"LPFCutoff", VARTYPE_INTEGER},
    {"Audio Shift", VARTYPE_INTEGER},
    {"Noise Level", VARTYPE_INTEGER},
    {"Saturation Level", VARTYPE_INTEGER},
    {"Frames Before Skip", VARTYPE_INTEGER},
    {"Frames Skipped", VARTYPE_INTEGER},
    {"Gate Position (Depth) Updated", VARTYPE_INTEGER},
    {"Gate Position (Horizontal) Updated", VARTYPE_INTEGER},
    {"Num Bit in Audio Mask", VARTYPE_INTEGER},
    {"Gap Blend Length (Tri)", VARTYPE_INTEGER},
    {"Gap Transient Length (Tri)", VARTYPE_INTEGER},
    {"Spectrum Map LogExp Pivot Point", VARTYPE_INTEGER},
    {"Spectrum Dynamic Range", VARTYPE_INTEGER},
    {"Spectrum Reject", VARTYPE_INTEGER},
    {"Audio Smooth Filter Size", VARTYPE_INTEGER},
    {"CW Wall Filter Order", VARTYPE_INTEGER},
    {"Wall Filter Num Init Sample", VARTYPE_INTEGER},
    {"Wall Filter Order (Duplex)", VARTYPE_INTEGER},
    {"Doppler Gain", VARTYPE_INTEGER},
    {"Doppler Digital Gain Min", VARTYPE_INTEGER},
    {"Doppler Digital Gain Range", VARTYPE_INTEGER},
    {"CW Audio Digital Gain", VARTYPE_INTEGER},
    {"CW LPF Cutoff", VARTYPE_INTEGER},
};

bool continuousWave(int mode)
{
    return mode == 11 || mode == 14;
}

} // namespace

void CDisplaySpectrum::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    // The base class adds its own variables first; the table's entries follow, all with read
    // access.
    CDisplay::GetVariablesToAssign(assignments);
    for (const SpectrumAssignment& a : kSpectrumAssignments)
        assignments.push_back(varAssignments{a.id, a.type, ACCESS_READ});
}

void CDisplaySpectrum::SetPWProcessorMode(int live)
{
    m_processor.SetPWMode(PWProcessor::PWModeFromLive(live));
}

void CDisplaySpectrum::ReadKindSettings(SpectralRecords& records, bool force)
{
    const int mode = static_cast<int>(GetImagingMode());
    // The wave type is passed on only in a forced read, while the multiplier below is worked out
    // in each one.
    if (force)
        m_processor.SetCW(continuousWave(mode));
    // Needs m_prp already filled in by the caller. A value of 200 gives 20, and 4 rounds to 0 and
    // is raised to 1, so the multiplier never drops below 1.
    m_linesPerPrpMultiplier =
        continuousWave(mode) ? std::max(1, static_cast<int>(std::lround(records.doppler.m_prp / 10.0))) : 1;
    records.doppler.m_spectralTdi = GetStringVariable("Spectral TDI", L"") == L"on";
    records.doppler.m_cwLpfCutoff = GetIntVariable("CW LPF Cutoff", 5, 0, nullptr, nullptr);
    records.doppler.m_cwAudioDigitalGain = GetIntVariable("CW Audio Digital Gain", 100, 0, nullptr, nullptr);
}

bool CDisplaySpectrum::Init()
{
    CDisplaySpectralSweep::Init();
    if (!m_isCopy && m_pDopplerTraceData) {
        PublishTrace();
        // Hands over the processor's own line pointer, not a number. The destructor's close() runs
        // while m_processor still exists, as a destructor's body comes before the members are
        // destroyed.
        m_pDopplerTraceData->setCurrentLine(m_processor.getCurrentLinePtr());
    }
    return true;
}

void CDisplaySpectrum::CopyProcessor(PWProcessor& source)
{
    m_processor.copyTraceData(source);
    m_processor.SetPWMode(source.GetPWMode());
    // Taken from this display's imaging mode, not from the source processor, so the mode must be
    // set before the copy.
    m_processor.SetCW(continuousWave(static_cast<int>(GetImagingMode())));
    SpectralRecords::Of(source).GiveTo(m_processor);
    m_processor.SetCurrentLine(source.GetCurrentLine());
    m_processor.SetProbe(m_probe);
    // Stays last, so that the calculation finds the copied records, line and probe in place.
    m_processor.CalcAll();
}
