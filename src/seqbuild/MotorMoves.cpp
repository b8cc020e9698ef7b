#include "seqbuild/MotorMoves.h"

#include "hwdriver/KvzDriverBase.h"
#include "sysutil/KvzProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// A motor that stays busy longer than this is taken as stuck.
constexpr std::chrono::seconds kMotorBusyLimit{1};

} // namespace

double MotorMoves::DegreesPerStep(const KvzProbe& probe)
{
    if (!probe.hasMotor() || probe.m_motorFOV <= 0 || probe.m_motorSteps <= 0)
        return 0.0;
    return probe.m_motorFOV / (2.0 * probe.m_motorSteps) / 1000.0;
}

bool MotorMoves::WaitWhileBusy(KvzDriverBase& driver)
{
    const auto end = std::chrono::steady_clock::now() + kMotorBusyLimit;
    for (;;) {
        bool flags[14] = {};
        driver.readStatusBits(flags);
        if (!flags[0])
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int MotorMoves::StepFromHome(KvzDriverBase& driver, const KvzProbe& probe, double angle)
{
    const int home = probe.m_motorSteps;
    if (DegreesPerStep(probe) == 0.0)
        return home;
    const int target = static_cast<int>(angle * 1000.0 / probe.m_motorFOV * (2 * home));
    const bool towardsStart = target < home;
    const int count = std::abs(target - home);
    int moved = 0;
    for (; moved < count; ++moved) {
        if (!WaitWhileBusy(driver))
            break;
        driver.stepMotor(towardsStart, false, 1);
    }
    return home + (towardsStart ? -moved : moved);
}

int MotorMoves::Step(KvzDriverBase& driver, bool forward, int steps)
{
    int moved = 0;
    while (moved < steps) {
        const int count = std::min(steps - moved, kMostStepsPerCommand);
        if (!WaitWhileBusy(driver) || !driver.stepMotor(forward, false, count))
            break;
        moved += count;
    }
    return moved;
}
