#include "seqbuild/SequencerPW.h"

#include "hwdriver/KvzDriverBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/Focus.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/Shoot.h"
#include "seqbuild/ShootTable.h"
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
        const ScanController::Aperture beam = cwBeam(a, false);
        // The beam sits half an element past the centre element; the
        // delays depend on that offset within the aperture only, not on
        // where the aperture lies on the array.
        TimeDelays td(m_probe);
        if (!td.compute(0.5, beam.distance, beam.angle, 16, m_soundVelocity, 4))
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

ScanController::Aperture SequencerPW::cwBeam(const ScanController::Aperture& a, bool transmit) const
{
    ScanController::Aperture beam = a;
    if (m_cwUseManualAngle == 1) {
        beam.angle += transmit ? m_cwTxAngle : m_cwRxAngle;
        beam.distance += transmit ? m_cwTxFocalDist : m_cwRxFocalDist;
    }
    return beam;
}

double SequencerPW::cwBeamCentre(int centre) const
{
    const bool biplane = m_probe && m_probe->supportsBiplane();
    return centre + 0.5 + (biplane ? m_probe->m_numberOfElements * m_biplaneToggle : 0);
}

void SequencerPW::CW_AddLineShoot()
{
    if (!m_shootTable || !m_scanController)
        return;
    if (m_cwGeometryDirty)
        CW_CalcScanningGeometry();
    Shoot::shootInfo info;
    std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
    info.txFreq = m_pwTxFreq;
    info.pulseShape.clear();
    info.vsound = m_soundVelocity;
    for (int i = 0; i < m_scanController->apertureCount(); ++i) {
        const ScanController::Aperture a = m_scanController->getAperture(i);
        if (a.kind != 1)
            continue;
        const ScanController::Aperture beam = cwBeam(a, true);
        info.centreElement = cwBeamCentre(a.centre);
        info.focusDistance = beam.distance;
        info.steeringAngle = beam.angle;
        info.halfApt = a.halfAperture;
        info.index = ShootTable::createIndex(m_scanController->lineOfElement(m_scanController->m_txCentre), ltPW, 0, 0, 0);
        m_shootTable->add(info, true);
    }
}

void SequencerPW::CW_AddLineFocus()
{
    if (!m_focusTable || !m_scanController)
        return;
    Focus::focusInfo info;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const int channels = driver ? driver->getChannelCount() : 32;
    info.numChannels = channels == 64 ? 32 : channels;
    info.halfApt = 16;
    info.vsound = m_soundVelocity;
    info.useCustomWindow = 0;
    if (m_focusTable->getFocusCount() > m_lineDensity)
        m_focusTable->removeLastFocus();
    if (m_cwGeometryDirty)
        CW_CalcScanningGeometry();
    for (int i = 0; i < m_scanController->apertureCount(); ++i) {
        const ScanController::Aperture a = m_scanController->getAperture(i);
        if (a.kind != 0)
            continue;
        const ScanController::Aperture beam = cwBeam(a, false);
        info.centreElement = cwBeamCentre(a.centre);
        info.focusDistance = beam.distance;
        info.steeringAngle = beam.angle;
        info.index = FocusTable::createIndex(m_scanController->lineOfElement(m_scanController->m_rxCentre), ltPW, 0, 0, 0);
        m_focusTable->add(&info, ftCW, -1);
    }
}

void SequencerPW::CW_AddPWLine(std::vector<SeqRLPrms>& records, int line)
{
    const Shoot* shoot = nullptr;
    const Focus* focus = nullptr;
    const int txLine = m_scanController ? m_scanController->lineOfElement(m_scanController->m_txCentre) : 0;
    const int rxLine = m_scanController ? m_scanController->lineOfElement(m_scanController->m_rxCentre) : 0;
    SeqRLPrms record;
    record.txId = FindShoot(txLine, ltPW, 0, 0, &shoot, 0);
    record.rxId = FindFocus(rxLine, ltPW, &focus, 0, 0);
    const int loadValue = focus ? focus->getLoadFiFoValue() : 0;
    const int tA = (shoot ? shoot->getTimeTillCenterAperture() + shoot->getShootDuration() / 2 : 0) - loadValue +
                   (focus ? focus->getTimeTillCenterAperture() : 0) + 20;
    record.channelMask[0] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 0));
    record.channelMask[1] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 1));
    record.lineDuration = 0;
    record.countL2L = 0;
    record.iLine = line;
    record.tgcId = -1;
    record.lineType = ltPW;
    record.dataSel = 1;
    record.samples = 1;
    record.rfMode = 1;
    record.hasHeader = 1;
    record.hdrId = 1;
    record.rfDecim = m_pwDecimation;
    record.maxCounter = 16000;
    record.tbs = 20;
    record.tbdl = tA;
    record.tbfsave = 0;
    record.tbsave = tA + m_svStartSamples + loadValue - 30;
    record.tinhib = tA - 16;
    record.cw = 1;
    record.sync = m_outputSync == 1 || m_outputSync2 == 1 ? 1 : 0;
    record.dizeMuxEnable = m_probe && m_probe->supportsDIZE() ? 1 : 0;
    records.push_back(record);
    DirectTransfer(ltPW, 4, true, 0);
}

bool SequencerPW::CW_SetSequencingType()
{
    m_pwLineValue = 5000;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (m_live == 0 && driver && driver->isCardOpen())
        driver->phaseAlign(0);
    return true;
}

bool SequencerPW::CW_CalcSequencingTableMono()
{
    std::vector<SeqRLPrms> records;
    AddPWLine(records, m_scanController ? m_scanController->lineOfElement(m_scanController->m_txCentre) : 0);
    finishRaylineTable(records);
    setMonoRates();
    return true;
}

bool SequencerPW::CW_Calculate()
{
    if (calcStep(0x400)) {
        CW_CalcScanningGeometry();
        m_updateMask |= 0x102;
    }
    bool result = true;
    if (calcStep(0x40))
        result = CalcFocusDistances();
    if (!result)
        return false;
    if (calcStep(0x80))
        CalcApertureTables();
    if (calcStep(0x8))
        CalcFocusTable();
    if (calcStep(0x4)) {
        CalcExcitations();
        CalcShootTable();
    }
    if (calcStep(0x100))
        UpdateLineShootAndFocus();
    if (calcStep(0x10))
        CalcTGCTable();
    if (calcStep(0x2)) {
        SetSequencingType();
        if (calcStep(0x2)) {
            SetupSequencing(false);
            CalcSequencingTable(false);
            SetupCineBlocks();
        }
    }
    return result;
}
