#include "ecg/ECGSamplingInfo.h"

#include "ecg/EcgLog.h"

namespace {

constexpr int kDefaultPeriod = 1000;
constexpr int kHalfPeriod = 500;
constexpr int kUnsetFinalPeriod = 5000;

} // namespace

CECGSamplingInfo::CECGSamplingInfo()
    : m_finalSamplingPeriod(kDefaultPeriod)
    , m_hwSamplingPeriod(kDefaultPeriod)
    , m_cinePeriod(kDefaultPeriod)
    , m_numHWSamplesPerECG(1)
    , m_numECGSamplesPerCine(1)
{
}

CECGSamplingInfo::CECGSamplingInfo(int hwPeriod, int finalPeriod, int cinePeriod)
    : CECGSamplingInfo()
{
    SetECGSamplingInfo(hwPeriod, finalPeriod, cinePeriod);
}

bool CECGSamplingInfo::SetECGSamplingInfo(int hwPeriod, int finalPeriod, int cinePeriod)
{
    m_hwSamplingPeriod = hwPeriod;
    m_cinePeriod = cinePeriod;
    m_finalSamplingPeriod = finalPeriod;
    // The counts are quotients of these periods; a period of 0 (or below)
    // has no meaningful count and must not reach the division.
    if (hwPeriod <= 0 || finalPeriod <= 0)
        return false;
    if (cinePeriod % finalPeriod != 0)
        return false;
    CalcNumHWSamplesPerECG();
    CalcNumECGSamplesPerCine();
    ECG_LOG(LOG_DEBUG)(L"num of ECG Samples Per Cine %d num of HWECG Samples Per ECG trace %d", m_numECGSamplesPerCine,
                       m_numHWSamplesPerECG);
    return true;
}

bool CECGSamplingInfo::SetECGSamplingInfo(int cinePeriod)
{
    if (cinePeriod == -1) {
        m_finalSamplingPeriod = kUnsetFinalPeriod;
        m_hwSamplingPeriod = kDefaultPeriod;
    } else if (cinePeriod >= kDefaultPeriod && cinePeriod % kDefaultPeriod == 0) {
        m_finalSamplingPeriod = kDefaultPeriod;
        m_hwSamplingPeriod = kDefaultPeriod;
    } else if (cinePeriod < kDefaultPeriod && cinePeriod % kHalfPeriod == 0) {
        m_finalSamplingPeriod = kHalfPeriod;
        m_hwSamplingPeriod = kDefaultPeriod;
    }
    return SetECGSamplingInfo(m_hwSamplingPeriod, m_finalSamplingPeriod, cinePeriod);
}

int CECGSamplingInfo::CalcNumHWSamplesPerECG()
{
    if (m_hwSamplingPeriod <= m_finalSamplingPeriod)
        m_numHWSamplesPerECG = m_finalSamplingPeriod / m_hwSamplingPeriod;
    else
        m_numHWSamplesPerECG = -(m_hwSamplingPeriod / m_finalSamplingPeriod);
    return m_numHWSamplesPerECG;
}

int CECGSamplingInfo::CalcNumECGSamplesPerCine()
{
    m_numECGSamplesPerCine = m_cinePeriod / m_finalSamplingPeriod;
    return m_numECGSamplesPerCine;
}
