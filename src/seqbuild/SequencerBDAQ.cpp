/*
 * Programmes the channel-data box and fits its recording to the RF cine. SyncDAQCine derives a
 * sample count and a divisor from image depth, cine length and plane waves, and keeps them in the
 * two parameter structures. CalcDAQSequence sends those structures to the box, and
 * SetupDAQDatablock turns the same two values back into a frame count. AddDAQLine adds the line
 * during which the box records.
 */
#include "seqbuild/SequencerB.h"

#include "seqbuild/DAQSequencer.h"
#include "seqbuild/Focus.h"
#include "seqbuild/Shoot.h"
#include "sysutil/CineBlock.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"

namespace {

// Takes the caller's function and line, so the log names the place of the error and not this
// helper.
kvzLogger::kvzLogHelper errorLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_ERROR, 0);
}

} // namespace

void SequencerB::CalcDAQSequence()
{
    // Without a DAQ sequencer the mode is 1, the same as with its transfer mode off.
    daqTransferMode(m_daqSequencer && m_daqSequencer->m_transferMode ? 0 : 1, 0);
    // A box that keeps running keeps its old programme.
    if (daqIsRunning(0) && daqStop(0) == 0)
        return;
    m_daqRaylineParams.decimation = 0;
    m_daqRaylineParams.sampling = 40;
    m_daqSequenceParams.tgcLevel = 100;
    daqProgramSequence(&m_daqSequenceParams, &m_daqRaylineParams, 0);
}

bool SequencerB::SyncDAQCine()
{
    // Each decimation step halves the rate, so 40 with two steps becomes 10; a rate of 80 is used
    // as it is.
    int sampling = m_daqRaylineParams.sampling;
    if (sampling != 80)
        for (int i = 0; i < m_daqRaylineParams.decimation; ++i)
            sampling /= 2;
    const CineBlock* cine = GetBlockByType(udtRF, 0);
    const int64_t frames = cine ? cine->GetMaxFrames() : 0;
    const int64_t perLine =
        m_soundVelocity > 0 ? int64_t{sampling} * m_imageDepth * 2 / m_soundVelocity : 0;
    const int64_t total = int64_t{m_daqPlaneWaves} * frames * perLine * 256;
    // Without depth, frames or plane waves there is no sample count to fit:
    // the box keeps its settings.
    if (perLine <= 0 || total <= 0 || total / perLine <= 0) {
        errorLog(__func__, __LINE__)(L"Cannot fit the channel data to the cine: depth %d, frames %d, plane waves %d",
                                     m_imageDepth, static_cast<int>(frames), m_daqPlaneWaves);
        return false;
    }
    // Finds the first power of two above the total, f = 2^e. One plane wave, 10 frames and 2077
    // samples per line give a total of 5317120, so e is 23 and f is 8388608. That leaves 8388608 /
    // 2560 = 3276 samples and a divisor of 11.
    int64_t q = total / 2;
    int e = 1;
    int64_t f = 2;
    while (q > 0) {
        q /= 2;
        ++e;
        f *= 2;
    }
    m_daqRaylineParams.numSamples = static_cast<int32_t>(f / (total / perLine));
    m_daqSequenceParams.divisor = 34 - e;
    SetVariableInt("daqRLP_numSamples", m_daqRaylineParams.numSamples);
    SetVariableInt("daqSqP_divisor", m_daqSequenceParams.divisor);
    return true;
}

bool SequencerB::SetupDAQDatablock(unsigned)
{
    DataBlock* block = DataBlockByType(udtDAQRF, 0);
    if (!block) {
        errorLog(__func__, __LINE__)(L"No DAQ data blocks exists");
        return false;
    }
    if (!m_probe)
        return false;
    const int samples = m_daqRaylineParams.numSamples;
    const int lineSize = samples * 2;
    // Undoes the divisor from SyncDAQCine: 11 gives a shift of 1 and 8388608 again, which holds 10
    // frames of 3276 samples. Shifts outside the range give no frames.
    const int shift = (m_daqSequenceParams.divisor & 0xFF) - 10;
    const int64_t memory = shift >= 0 && shift < 24 ? (int64_t{1} << 24) >> shift : 0;
    const int frames = samples > 0 ? static_cast<int>(memory / (int64_t{samples} * 256)) : 0;
    block->SetupFrames()
        .SetLines(DAQSequencer::kChannels)
        .SetLineSize(static_cast<uint32_t>(lineSize))
        .SetFramesPerSequence(static_cast<uint32_t>(frames))
        .SetGroup(5);
    block->SetMLA(1);
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"DAQ Data Block Size: NumLines %d LineSize %d FramesPerSeq %d GroupNumber %d", DAQSequencer::kChannels,
        lineSize, frames, 0);
    return true;
}

void SequencerB::AddDAQLine(std::vector<SeqRLPrms>& records)
{
    // Without a repetition frequency the line has no duration to fire.
    if (m_daqPRF <= 0) {
        errorLog(__func__, __LINE__)(L"No channel-data line without a repetition frequency (%d Hz)", m_daqPRF);
        return;
    }
    SeqRLPrms record;
    const Shoot* shoot = nullptr;
    const Focus* focus = nullptr;
    record.txId = FindShoot(0, LineDAQ, 0, 0, &shoot, 0);
    record.rxId = FindFocus(0, LineDAQ, &focus, 0, 0);
    fillCommon(record, 0, LineDAQ, 0, focus);
    record.iLine = 0;
    // Durations count ticks of 25 ns, so 5000 Hz gives 8000 ticks.
    record.lineDuration = 40000000 / m_daqPRF;
    record.countL2L = record.lineDuration;
    record.tbs = m_tempoBeforeShoot;
    timeRecord(record, shoot, focus, m_zoneStartDelays.empty() ? 0 : m_zoneStartDelays[0]);
    // Set after timeRecord, and from the lead time alone, unlike RF and blank lines, which derive
    // it from tbfsave.
    record.tbsave = m_tempoBeforeShoot;
    record.sync = 1;
    records.push_back(record);
}
