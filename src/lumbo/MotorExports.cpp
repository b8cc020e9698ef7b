#include "lumbo/lumbo.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/LumboState.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using lumbo::LumboState;

// Degrees per motor step of the current probe; 0 for a probe without motor.
double degreesPerStep()
{
    const KvzProbe& probe = LumboState::Get().currentProbe;
    if (!probe.hasMotor() || probe.m_motorFOV <= 0 || probe.m_motorSteps <= 0)
        return 0.0;
    return probe.m_motorFOV / (2.0 * probe.m_motorSteps) / 1000.0;
}

// A motor that stays busy (first status flag) longer than this is taken as
// stuck.
constexpr std::chrono::seconds kBusyLimit{1};

// Bits 0 to 5 of the motor command byte.
constexpr int kMostStepsPerCommand = 63;

bool waitWhileBusy(KvzDriverBase& driver)
{
    const auto end = std::chrono::steady_clock::now() + kBusyLimit;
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

void prepareMotor(KvzDriverBase& driver)
{
    driver.setMotorActive(false);
    driver.setMotorParams(90, 2 * LumboState::Get().currentProbe.m_motorMinTimeBetweenPulses, 0, 61);
    driver.enableMotor(true);
}

} // namespace

int lumboSetMotorActive(int active)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver)
        return 0;
    driver->setMotorActive(active != 0);
    return active;
}

double lumboGoToPosition(double angle)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const double perStep = degreesPerStep();
    if (!driver || perStep == 0.0)
        return 0.0;
    const int steps = LumboState::Get().currentProbe.m_motorSteps;
    prepareMotor(*driver);
    driver->setMotorHomed(false);
    // Homing leaves the motor at the centre of its range, `steps` from its end.
    driver->homeMotor(1);
    const int target = static_cast<int>(angle * 1000.0 / LumboState::Get().currentProbe.m_motorFOV * (2 * steps));
    const bool towardsStart = target < steps;
    const int count = std::abs(target - steps);
    int moved = 0;
    for (; moved < count; ++moved) {
        if (!waitWhileBusy(*driver))
            break;
        driver->stepMotor(towardsStart, false, 1);
    }
    // A stuck motor reports where it stopped, not where it was sent.
    const int reached = steps + (towardsStart ? -moved : moved);
    return reached * perStep;
}

double lumboStepMotor(int direction, int steps)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const double perStep = degreesPerStep();
    if (!driver || perStep == 0.0 || steps <= 0)
        return 0.0;
    prepareMotor(*driver);
    // The count shares the motor command byte with the direction and a flag:
    // a longer move goes out as several commands of at most kMostStepsPerCommand.
    int moved = 0;
    while (moved < steps) {
        const int count = std::min(steps - moved, kMostStepsPerCommand);
        if (!waitWhileBusy(*driver) || !driver->stepMotor(direction != 0, false, count))
            break;
        moved += count;
    }
    // A motor that stuck on the way reports the steps it was sent.
    const double angle = moved * perStep;
    return direction ? -angle : angle;
}
