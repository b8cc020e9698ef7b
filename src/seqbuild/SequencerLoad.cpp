/*
 * Writes a calculated sequence to the hardware through the driver. The bits of m_updateMask select
 * the parts to write; Load handles the full set with the hardware stopped, and LoadWhileRunning
 * handles only VCA and gain. Both clear the mask only after the selected steps succeed, so a
 * failed load keeps its bits and the next call tries them again. The ray line step also hands the
 * DMA controller the block offsets collected by DMABlockList.
 */
#include "seqbuild/Sequencer.h"

#include "hwdriver/DmaControllerBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"

namespace {

// The line is a parameter because __LINE__ must expand where the message is logged, not in this
// helper.
kvzLogger::kvzLogHelper loadLog(int line, kvzLogger::LogType level = kvzLogger::LOG_ERROR)
{
    return kvzLogger::kvzLogHelper(__FILE__, "Sequencer::Load", line, level, 0);
}

// The DMA stream of each data type that the hardware writes; the others
// have none.
bool streamOf(uData type, LineType& stream)
{
    // On false the stream is left unset, so a caller must test the result before reading it.
    switch (type) {
    case udtRF: stream = ltRF; return true;
    case udtColorRF:
    case udtColorSpectrumRF: stream = ltColor; return true;
    case udtMRF: stream = ltM; return true;
    case udtPWRF: stream = ltPW; return true;
    default: return false;
    }
}

bool isMarked(int mask, int bits)
{
    return (mask & bits) != 0;
}

} // namespace

bool Sequencer::canLoad(KvzDriverBase* driver) const
{
    // The null test on the driver comes first because the next terms call it. Load uses the probe,
    // the tables and the DMA controller without further checks and relies on this one.
    return driver && driver->isHWOpened() && !driver->isRunning() && m_probe && m_dmaController &&
           m_raylineParams && m_gainTable && m_focusTable && m_shootTable;
}

bool Sequencer::Load(bool force)
{
    // The tables of a calculation abandoned midway are half made.
    if (CalculationsAbandoned())
        return false;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!canLoad(driver)) {
        loadLog(__LINE__)(L"Cannot load sequence");
        return false;
    }
    // All bits set, so every masked step below runs.
    if (force)
        m_updateMask = -1;
    const int mask = m_updateMask;
    // Nothing has changed, which counts as success.
    if (mask == 0)
        return true;

    if (isMarked(mask, kUpdateConnector)) {
        driver->setConnectorMode(m_openConnector);
        // A probe already active on the right connector is not switched again.
        if (driver->getActiveConnector() != m_probeConnector || driver->getProbeId() != m_probe->getId())
            driver->activateConnector(m_probeConnector);
    }
    if (isMarked(mask, kUpdateFrontEnd)) {
        // Each chip is addressed by its own bit: chip 0 is 1, chip 3 is 8 and chip 7 is 128.
        for (int chip = 0; chip < 8; ++chip)
            driver->setCWTransmit(1 << chip, 255, m_afeStatus[chip]);
        if (driver->setCWTransmitOn(m_cwTx > 0))
            loadLog(__LINE__, kvzLogger::LOG_INFO)(L"HWDebug: CW Tx is currently %s", m_cwTx ? L"ON" : L"OFF");
    }
    // Aligned only on a forced load. A failure is logged chip by chip but does not stop the load.
    if (force && !driver->phaseAlign(0))
        logPhaseAlignment(*driver);

    if (isMarked(mask, kUpdatePower) && !LoadPower()) {
        loadLog(__LINE__)(L"Load power failed");
        return false;
    }
    if (isMarked(mask, kUpdateVCA) && !loadVCA())
        return false;
    // kUpdateShootsAndFocus on its own selects both this table and the focus tables below.
    if (isMarked(mask, kUpdateShoots | kUpdateShootsAndFocus) &&
        !driver->loadShootTable(m_shootTable->getData(), m_shootTable->getTableSize())) {
        loadLog(__LINE__)(L"loadShootTable failed with a %d table size", m_shootTable->getTableSize());
        return false;
    }
    if (isMarked(mask, kUpdateFocus | kUpdateShootsAndFocus)) {
        // The four focus tables have the same length, so one size is passed for each.
        const int size = m_focusTable->getSize();
        uint32_t* const* tables = m_focusTable->getFocusData();
        if (!driver->loadFocusTables(tables[0], tables[1], tables[2], tables[3], size, size, size, size)) {
            loadLog(__LINE__)(L"loadFocusTables failed with a %d table size", size);
            return false;
        }
    }
    if (isMarked(mask, kUpdateGain) && !loadGainTable(*driver))
        return false;
    if (isMarked(mask, kUpdateSequence) && !loadSequence(*driver))
        return false;
    if (isMarked(mask, kUpdateCWLoad) && !LoadCW(true)) {
        loadLog(__LINE__)(L"LoadCW failed");
        return false;
    }
    if (isMarked(mask, kUpdateCWReceive) && !LoadCW(false)) {
        loadLog(__LINE__)(L"LoadCW failed");
        return false;
    }
    driver->setMotorActive(false);
    // Reached only when no selected step failed; the early returns above leave the bits set.
    m_updateMask = 0;
    return true;
}

bool Sequencer::LoadWhileRunning()
{
    if (CalculationsAbandoned())
        return false;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const int mask = m_updateMask;
    // A mask of -1 asks for a full load, which is left to Load. LoadsWhileRunning must accept only
    // bits handled below, because the mask is cleared at the end and any other change would be
    // lost.
    if (!driver || !driver->isHWOpened() || !m_gainTable || mask == -1 || !LoadsWhileRunning(mask))
        return false;
    if (isMarked(mask, kUpdateVCA) && !loadVCA())
        return false;
    if (isMarked(mask, kUpdateGain) && !loadGainTable(*driver))
        return false;
    m_updateMask = 0;
    return true;
}

// Adds the error message to LoadVCA, whose name differs only in case, so that both load paths
// report a failure alike.
bool Sequencer::loadVCA()
{
    if (LoadVCA())
        return true;
    loadLog(__LINE__)(L"Load VCA failed");
    return false;
}

bool Sequencer::loadGainTable(KvzDriverBase& driver)
{
    if (driver.loadGainTable(m_gainTable->getTGCData(), m_gainTable->getSize()))
        return true;
    loadLog(__LINE__)(L"Load gain table failed with table size %d", m_gainTable->getSize());
    return false;
}

void Sequencer::logPhaseAlignment(KvzDriverBase& driver) const
{
    // Each chip has one byte, and a zero byte means it failed. With 0xFFFFFFFFFF00FFFF the byte at
    // bits 16 to 23 is zero, so AFE 2 (UA3) is logged. Starting from zero reports all eight if the
    // driver writes nothing.
    uint64_t status = 0;
    driver.getPhaseAlignStatus(&status);
    for (int chip = 0; chip < 8; ++chip)
        if (((status >> (8 * chip)) & 0xFF) == 0)
            loadLog(__LINE__)(L"Phase Align: AFE %d (UA%d) failed", chip, chip + 1);
}

bool Sequencer::loadSequence(KvzDriverBase& driver)
{
    driver.setSyncSignals(m_inputSync, m_outputSync, m_outputSync2);
    const RaylineParameterSet& rayline = *m_raylineParams;
    // In bytes: 200 lines of 64 bytes make 12800.
    const int tableSize = rayline.m_bytesPerLine * rayline.m_lineCount;
    if (!driver.loadRaylineInfoTable(rayline.m_buffer.data(), rayline.m_bytesPerLine, tableSize)) {
        loadLog(__LINE__)(L"loadRaylineInfoTable failed with %d parameters and a %d table size",
                          rayline.m_bytesPerLine, tableSize);
        return false;
    }
    // The DMA setup is finished only after the ray line table was accepted.
    if (!m_dmaController->finishDMA(DMABlockList())) {
        loadLog(__LINE__)(L"Finish DMA failed");
        return false;
    }
    return true;
}

// Groups block offsets by stream in map and block order. Types that share a stream, such as
// udtColorRF and udtColorSpectrumRF, append to the same list.
std::map<LineType, std::vector<uint32_t>> Sequencer::DMABlockList() const
{
    std::map<LineType, std::vector<uint32_t>> streams;
    for (const auto& [type, blocks] : m_dataBlocks) {
        LineType typeStream;
        if (!streamOf(type, typeStream))
            continue;
        // The index is part of the m_dmaStreams key, so a null block is skipped without shifting
        // the positions of those after it.
        for (unsigned i = 0; i < blocks.size(); ++i) {
            if (!blocks[i])
                continue;
            // An entry for this exact block overrides the stream of its type, as SequencerFibro
            // does for the second udtRF block.
            const auto other = m_dmaStreams.find({type, i});
            streams[other == m_dmaStreams.end() ? typeStream : other->second].push_back(blocks[i]->GetOffset());
        }
    }
    return streams;
}

bool Sequencer::LoadPower()
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened())
        return false;
    // The power setting shifts both rails equally, and each rail has its own maximum and offset.
    // Power 12, maximum 10 and offset 1 give 12 + 10 + 1 - 15 = 8.
    const int plus = m_power + m_maxPlusVoltage + m_voltageOffsetPlus - 15;
    const int minus = m_power + m_maxMinusVoltage + m_voltageOffsetNegative - 15;
    return driver->setPower(plus, minus, false, false, false);
}

bool Sequencer::LoadVCA()
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened())
        return false;
    // The fields are passed by position, so their order must follow the driver's parameter list.
    const VCAInfo v = vcaInfo();
    return driver->loadVCA(v.amplification, v.activetermination, v.inclamp, v.lpf, v.lnaIntegratorEnable,
                           v.pgaIntegratorEnable, v.hpfDigitalEnable, v.hpfDigitalValue);
}
