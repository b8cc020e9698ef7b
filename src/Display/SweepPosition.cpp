/*
 * Converts frame ids of a motorised sweep into positions within a volume and moves the cine blocks
 * on after a frame is processed.
 */
#include "Display/SweepPosition.h"

#include "Display/CDisplay.h"
#include "platform/NamedObjects.h"
#include "sysutil/CineBlock.h"
#include "foundation/CriticalSectionLock.h"
#include "sysutil/KvzProbe.h"

void SweepPosition::Place(int id, int framesPerVolume)
{
    const int F = framesPerVolume;
    frameCounter = id;
    volumeIndex = id / F;
    const int r = id % (2 * F);
    sweepForward = r < F;
    // With F = 10, id 13 lies on the way back at frame 6; ids 9 and 10 both give frame 9, where
    // the motor turns.
    current3DFrame = sweepForward ? r : 2 * F - r - 1;
}

double SweepPosition::DegreesPerMotorStep(const KvzProbe* probe)
{
    if (probe == nullptr || probe->m_motorSteps == 0)
        return 0.0;
    return probe->m_motorFOV / 1000.0 / (2.0 * probe->m_motorSteps);
}

void SweepPosition::Advance(const std::vector<std::pair<uData, CineBlock*>>& blocks, int framesPerVolume,
                            int currentId)
{
    const int F = framesPerVolume;
    for (const auto& [kind, block] : blocks) {
        if (block == nullptr)
            continue;
        // Held from the count to the increment, so that both act on the same state of the block.
        CriticalSectionLock lock(block->GetCriticalSection());
        const int pending = block->GetNumValidFrames();
        // The strict comparison leaves at least one frame after the jump: of 25 pending with F =
        // 10, 15 remain.
        if (F > 0 && pending > F && currentId % F == 0) {
            block->Increment(F);
            continue;
        }
        if (pending < 1)
            continue;
        block->Increment(1);
        // pending was counted before the step, so more than 1 means a frame is still waiting.
        if (pending > 1 && CDisplay::m_dataready_event != nullptr)
            platform::named::setEvent(CDisplay::m_dataready_event);
    }
}
