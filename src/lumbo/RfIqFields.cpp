#include "lumbo/RfIqFields.h"

#include "imgchain/prmsRFIQ.h"
#include "lumbo/CDisplay.h"
#include "lumbo/DepthScale.h"

namespace lumbo {

namespace {
using Rf = prmsRFIQ;
constexpr IntParam<Rf> kGainParams[] = {
    {"B General gain", 0, LUMBO_FIELD(Rf, m_generalGain)},
    {"TGC Digital Gain Min Amp in dB", 30, LUMBO_FIELD(Rf, m_tgcDigitalGainMin)},
    {"TGC Digital Gain Range in dB", 60, LUMBO_FIELD(Rf, m_tgcDigitalGainRange)},
    {"User TGC Sensitivity", 100, LUMBO_FIELD(Rf, m_userTgcSensitivity)},
};

constexpr IntParam<Rf> kSharedBParams[] = {
    {"B RF Decimation", 0, LUMBO_FIELD(Rf, m_rfDecimation)},
    {"Cutoff Frequency", 0, LUMBO_FIELD(Rf, m_cutoffFrequency)},
    {"Top Frequency Base", 0, LUMBO_FIELD(Rf, m_topFrequencyBase)},
    {"Bottom Frequency Base", 0, LUMBO_FIELD(Rf, m_bottomFrequencyBase)},
    {"Blend Percent Base", 0, LUMBO_FIELD(Rf, m_blendPercentBase)},
    {"B IQ Fast Processing", 0, LUMBO_FIELD(Rf, m_iqFastProcessing)},
    {"BXIQ Fast Processing", 0, LUMBO_FIELD(Rf, m_bxiqFastProcessing)},
    {"RF Interpolation Factor", 0, LUMBO_FIELD(Rf, m_rfInterpolation)},
    {"OutputPivot", 0, LUMBO_FIELD(Rf, m_logComp.m_outputPivot)},
    {"DynRange 2", 0, LUMBO_FIELD(Rf, m_logComp.m_dynRange2)},
    {"Digital Gain Offset", 0, LUMBO_FIELD(Rf, m_digitalGainOffset)},
};
} // namespace

IntParamTable<prmsRFIQ> RfIqFields::GainTable()
{
    return kGainParams;
}

IntParamTable<prmsRFIQ> RfIqFields::SharedBTable()
{
    return kSharedBParams;
}

void RfIqFields::ReadUserGain(const CDisplay& display, prmsRFIQ& record)
{
    display.ReadGainCurveParam("B User TGC", &record.m_userTgc);
    display.ReadIntParams(record, GainTable());
}

void RfIqFields::ReadDepths(const CDisplay& display, prmsRFIQ& record, const DepthScale& scale, int top,
                            const char* bottomDepthName)
{
    record.m_numRfSamples = scale.RfSamples();
    record.m_numSamples = scale.OutputSamples();
    record.m_bottomFreqDepth = scale.ToSamples(display.ReadIntParam(bottomDepthName, 0)) - top;
    record.m_bottomFreqDepthBase = scale.ToSamples(display.ReadIntParam("Bottom Freq Depth Base", 0)) - top;
    record.m_blendDepthBase1 = scale.ToOutput(scale.ToSamples(display.ReadIntParam("Blend Depth Base 1", 0)));
    record.m_blendDepthBase2 = scale.ToOutput(scale.ToSamples(display.ReadIntParam("Blend Depth Base 2", 0)));
    record.m_iqFilterTapSize = display.ReadIntParam("iqFilterTapSize", 0);
    record.m_iqTapsPerSample = scale.Taps(record.m_iqFilterTapSize);
}

} // namespace lumbo
