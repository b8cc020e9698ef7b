#include "lumbo/DepthScale.h"

#include "imgchain/prmsScanConvert.h"
#include "sysutil/sysutil.h"

namespace lumbo {

namespace {
constexpr int kDepthScaleRfRate = 40000000;
}

DepthScale::DepthScale(const prmsScanConvert& record, int decimation)
    : m_outputSamples(record.GetNumSamples()), m_decimation(decimation & 31), m_soundSpeed(record.m_soundVelocity)
{
    const int rateKHz = record.m_samplingFreq / 1000;
    if (rateKHz > 0)
        m_rfSamples = static_cast<int>(
            (static_cast<long long>(record.m_imageRect.bottom - record.m_imageRect.top) * 40000 / rateKHz) >>
            m_decimation);
}

int DepthScale::ToSamples(int millimetres) const
{
    return sysutil::MicronsToUSSamples(millimetres * 1000, kDepthScaleRfRate >> m_decimation, m_soundSpeed);
}

int DepthScale::ToOutput(int rfSamples) const
{
    if (m_rfSamples == 0)
        return 0;
    return static_cast<int>(static_cast<long long>(rfSamples) * m_outputSamples / m_rfSamples);
}

int DepthScale::Ratio() const
{
    return m_outputSamples == 0 ? 0 : m_rfSamples / m_outputSamples;
}

int DepthScale::Taps(int tapSize) const
{
    const int ratio = Ratio();
    return ratio == 0 ? 0 : tapSize / ratio;
}

} // namespace lumbo
