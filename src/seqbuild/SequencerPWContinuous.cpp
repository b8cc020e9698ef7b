#include "seqbuild/SequencerPW.h"

#include "hwdriver/KvzDriverBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/TimeDelays.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cmath>

bool SequencerPW::CW_GetVariables()
{
    int& mask = m_updateMask;
    GetVariableInt("CW Max (+) Dop voltage", m_cwMaxPlusVoltage, mask, 0x20, 0);
    GetVariableInt("CW Max (-) Dop Voltage", m_cwMaxMinusVoltage, mask, 0x20, 0);
    GetVariableInt("CW Tx center", m_cwTxCentre, mask, 0x502, 11);
    GetVariableInt("CW Tx max aperture", m_cwTxMaxAperture, mask, 0x502, 24);
    GetVariableInt("CW Rx center", m_cwRxCentre, mask, 0x502, 47);
    GetVariableInt("CW Rx max aperture", m_cwRxMaxAperture, mask, 0x502, 32);
    GetVariableInt("CW FDist Min", m_cwFDistMin, mask, 0x500, 1000);
    GetVariableInt("CW FDist Max", m_cwFDistMax, mask, 0x500, 100000);
    GetVariableInt("CW Read Freq", m_cwReadFreq, mask, 0x400, 5000000);
    GetVariableInt("CW Accum Samples", m_cwAccumSamples, mask, 0x400, 1);
    GetVariableInt("CW Gain A/D", m_cwGainAD, mask, 0x400, 1023);
    if (!GetVariableGainCurve("CW VCA Max Channels", m_cwVcaMaxChannels, mask, 0x400))
        m_cwVcaMaxChannels = UGainCurve(0);
    GetVariableInt("CW VCA Amp", m_cwVcaAmp, mask, 0x402, 11);
    GetVariableInt("CW VCA Lna Input Clamp", m_cwVcaInputClamp, mask, 0x402, 1600);
    GetVariableInt("CW Harmonic Filter", m_cwHarmonicFilter, mask, 0x402, 1);
    GetVariableInt("CW I/V Amp Gain", m_cwIVAmpGain, mask, 0x402, 3);
    GetVariableInt("CW Tx Phase Shift", m_cwTxPhaseShift, mask, 0x402, 3);
    GetVariableInt("VCA Active Termination", m_vcaActiveTermination, mask, 0x602, 0);
    GetVariableInt("CW Rx Chanel Config", m_cwRxChannelConfig, mask, 0x402, 2);
    GetVariableInt("CW Tx Angle", m_cwTxAngle, mask, 0x402, 0);
    GetVariableInt("CW Rx Angle", m_cwRxAngle, mask, 0x402, 0);
    GetVariableInt("CW Tx Focal Dist", m_cwTxFocalDist, mask, 0x402, 0);
    GetVariableInt("CW Rx Focal Dist", m_cwRxFocalDist, mask, 0x402, 0);
    GetVariableInt("CW Use Manual Angle", m_cwUseManualAngle, mask, 0x402, 1);
    GetVariableInt("CW Freq Offset", m_cwFreqOffset, mask, 0x402, 0);
    GetVariableInt("CW Use Accurate Delay", m_cwUseAccurateDelay, mask, 0x402, 1);
    GetVariableInt("CW Fine Tap Calculation", m_cwFineTapCalculation, mask, 0x402, 1);
    GetVariableInt("CW Tx TimeDelay Multiple", m_cwTimeDelayMultiple, mask, 0x6, 1);
    GetVariableInt("CW Tx Focal Distance Multiple", m_cwFocalDistanceMultiple, mask, 0x6, 1);
    return true;
}

int SequencerPW::CW_GetCWFocalDistance()
{
    const int middle = GetUSDistance(0, (m_rfSamples << m_bRfDecimation) / 2 + m_svStartSamples, 40000000,
                                     m_soundVelocity);
    // Clamped to the maximum last, so that crossed limits still give a depth
    // the probe can focus at.
    m_cwFocalDistance = std::min(std::max(middle, m_cwFDistMin), m_cwFDistMax);
    return m_cwFocalDistance;
}

int SequencerPW::CW_GetCWAngle_Deg()
{
    const int angle = GetLineAngle(GetDopplerLine(), ltPW);
    m_cwAngle = angle;
    return angle;
}

void SequencerPW::CW_CalcScanningGeometry()
{
    if (!m_scanController)
        return;
    ScanController& scan = *m_scanController;
    scan.reset();
    const int focal = CW_GetCWFocalDistance();
    const int angle = CW_GetCWAngle_Deg();
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG,
                            0)(L"nDopplerLine %d nCWFocalDistance %d dScanningAngle %4.2f", GetDopplerLine(), focal,
                               m_cwAngle);
    const int elements = m_probe ? m_probe->m_numberOfElements : 0;
    m_cwWorkTxCentre = angle < 0 ? elements - m_cwTxCentre : m_cwTxCentre;
    m_cwWorkRxCentre = angle < 0 ? elements - m_cwRxCentre : m_cwRxCentre;
    scan.setGeometry(elements, m_lineDensity, m_probe ? m_probe->m_pitch : 0, focal, angle);
    scan.addAperture({1, m_cwWorkTxCentre, m_cwTxMaxAperture / 2, 0, 0, m_pwTxFreq});
    scan.addAperture({0, m_cwWorkRxCentre, m_cwRxMaxAperture / 2, 0, 0, m_pwTxFreq});
    scan.m_txCentre = m_cwWorkTxCentre;
    scan.m_rxCentre = m_cwWorkRxCentre;
    scan.arrangeApertures(angle > 0);
    scan.computeApertures();
    m_cwGeometryDirty = false;
}

std::array<double, 32> SequencerPW::CW_ChannelPhases() const
{
    std::array<int32_t, 32> delays{};
    for (int i = 0; m_scanController && i < m_scanController->apertureCount(); ++i) {
        const ScanController::Aperture a = m_scanController->getAperture(i);
        if (a.kind != 0)
            continue;
        int angle = a.angle;
        int distance = a.distance;
        if (m_cwUseManualAngle == 1) {
            angle += m_cwRxAngle;
            distance += m_cwRxFocalDist;
        }
        // The beam sits half an element past the centre element; the
        // delays depend on that offset within the aperture only, not on
        // where the aperture lies on the array.
        TimeDelays td(m_probe);
        if (!td.compute(0.5, distance, angle, 16, m_soundVelocity, 4))
            continue;
        const size_t n = std::min<size_t>(td.delays().size(), delays.size());
        std::copy_n(td.delays().begin(), n, delays.begin());
    }
    const double period = m_pwTxFreq > 0 ? 1e6 / (m_pwTxFreq / 1000.0) : 0.0;
    std::array<double, 32> phases{};
    for (size_t i = 0; i < delays.size() && period > 0; ++i) {
        if (m_cwUseAccurateDelay == 1) {
            const double x = std::fabs((delays[i] - 1) * 6.25);
            phases[i] = x - std::trunc(x / period) * period;
        } else {
            const int whole = static_cast<int>(period);
            phases[i] = whole > 0 ? static_cast<int>(std::fabs(delays[i] * 6.25)) % whole : 0;
        }
    }
    return phases;
}

bool SequencerPW::LoadCW(bool retune)
{
    if (!m_continuousWave || m_live == 0)
        return true;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened())
        return false;
    if (m_cwGeometryDirty)
        CW_CalcScanningGeometry();
    const std::array<double, 32> phases = CW_ChannelPhases();
    int gains[10];
    std::copy(m_cwVcaMaxChannels.points.begin(), m_cwVcaMaxChannels.points.end(), gains);
    gains[8] = gains[9] = m_cwVcaMaxChannels.points[7];
    const double period = m_pwTxFreq > 0 ? 1e6 / (m_pwTxFreq / 1000.0) : 0.0;
    driver->loadVCA4CW(phases.data(), 50.0, gains, m_cwVcaInputClamp, m_cwVcaAmp / 10, m_cwHarmonicFilter,
                       m_cwIVAmpGain, period, m_vcaActiveTermination, m_cwFineTapCalculation);
    driver->setCWClock(m_pwTxFreq / 1e6, static_cast<uint32_t>(m_cwReadFreq), static_cast<uint32_t>(m_cwAccumSamples),
                       static_cast<uint32_t>(m_cwGainAD), m_pwTxFreq, m_cwTxPhaseShift, m_cwRxChannelConfig, retune);
    return true;
}

bool SequencerPW::CW_LoadPower()
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened()) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR,
                                0)(L"Could not load power, driver is not open");
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt)
        if (driver->setPower(m_cwMaxPlusVoltage, m_cwMaxMinusVoltage, false, false, true))
            return true;
    // A power the board keeps refusing must fail the load.
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR,
                            0)(L"CW power refused: plus %d minus %d", m_cwMaxPlusVoltage, m_cwMaxMinusVoltage);
    return false;
}
