/*
 * Prepares the motor sweep of a volume probe. m_framesPerVolume sets the sweep width, the number
 * of motor records and the last frame index in the cine ring. The sweep settings go to the driver
 * if there is one, while m_motorTable is built even without it; with three frames or fewer the
 * table is left untouched.
 */
#include "seqbuild/SequencerB.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/RaylineParameterMap.h"
#include "seqbuild/RaylineParameterSet.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>

bool SequencerB::UseMotor() const
{
    return m_framesPerVolume > 3;
}

int SequencerB::GetMaxFrameIndex() const
{
    // With 7 frames per volume the ring holds 2285 whole volumes, 15995 frames, so the last index
    // is 15994.
    if (!m_probe || !m_probe->hasMotor() || m_framesPerVolume <= 0)
        return 16000;
    // Whole volumes in the cine ring.
    return m_framesPerVolume * (16000 / m_framesPerVolume) - 1;
}

void SequencerB::Init3DMotorParams()
{
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance())
        driver->setMotorSweep(1, m_framesPerVolume * m_stepsPerFrame / 2, m_framesOffCenter);
}

bool SequencerB::loadMotorControlTable()
{
    if (!UseMotor())
        return true;
    const int k = m_stepsPerFrame;
    const int linesPerStep = sysutil::CeilDivide(m_lineRect.Width(true), k);
    const int64_t between = int64_t{m_zoneLineDurations.empty() ? 0 : m_zoneLineDurations[0]} * m_identicalLines *
                            linesPerStep;
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance()) {
        // The cap is applied in 64 bits, before the cast, because the product may not fit an int.
        const int period = static_cast<int>(std::min<int64_t>(between - 1000, 262140));
        driver->setMotorParams(90, period, 0, static_cast<int>((between / 256 - 73) / 2));
    }
    if (m_raylineParams)
        m_raylineParams->setParameter(0, 0, rpPostInc3DAddr, 1);

    // The step count shares its word with the direction bits, so it must stay below 64: 5 gives
    // 0xC5 forward and 0x45 backward.
    const int forward = k | 0xC0;
    const int backward = k | 0x40;
    const int sensor = m_probe && m_probe->hasMotorSensor() ? 12 : 8;
    const int frames = m_framesPerVolume;
    m_motorTable.clear();
    const auto add = [this](std::initializer_list<int> record) {
        m_motorTable.insert(m_motorTable.end(), record.begin(), record.end());
    };
    // One sweep each way: plain steps, the turn and the first step back.
    for (const auto& [plain, turn] : {std::pair{forward, backward}, std::pair{backward, forward}}) {
        // Each direction adds one six-word record per frame: 10 frames give 8 plain records, the
        // end record and the turn, 60 words.
        if (frames - 1 > 1)
            for (int i = 0; i < frames - 2; ++i)
                add({plain, 0, 0, 0, 0, 80});
        add({plain, 0, 4, 0, sensor, 80});
        add({turn, 4, 0, 20, 0, 80});
    }
    if (static_cast<int>(m_motorTable.size()) >= kMaxMotorWords) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Motor control table too large, is %d DWORDs (only %d supported)", static_cast<int>(m_motorTable.size()),
            kMaxMotorWords);
        m_motorTable.resize(kMaxMotorWords);
    }
    return true;
}
