#include "lumbo/lumbo.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/LumboState.h"
#include "seqbuild/MotorMoves.h"

namespace {

using lumbo::LumboState;

// Degrees per motor step of the current probe; 0 for a probe without motor.
double degreesPerStep()
{
    return MotorMoves::DegreesPerStep(LumboState::Get().currentProbe);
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
    LUMBO_EXPORT(0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver)
        return 0;
    driver->setMotorActive(active != 0);
    return active;
}

double lumboGoToPosition(double angle)
{
    LUMBO_EXPORT(0.0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const double perStep = degreesPerStep();
    if (!driver || perStep == 0.0)
        return 0.0;
    prepareMotor(*driver);
    driver->setMotorHomed(false);
    driver->homeMotor(1);
    // A stuck motor reports where it stopped, not where it was sent.
    const int reached = MotorMoves::StepFromHome(*driver, LumboState::Get().currentProbe, angle);
    return reached * perStep;
}

double lumboStepMotor(int direction, int steps)
{
    LUMBO_EXPORT(0.0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const double perStep = degreesPerStep();
    if (!driver || perStep == 0.0 || steps <= 0)
        return 0.0;
    prepareMotor(*driver);
    // The count shares the motor command byte with the direction and a flag:
    // a longer move goes out as several commands.
    const int moved = MotorMoves::Step(*driver, direction != 0, steps);
    // A motor that stuck on the way reports the steps it was sent.
    const double angle = moved * perStep;
    return direction ? -angle : angle;
}
