#include "raxa/raxa.h"

#include "hwdriver/KvzDriverBase.h"
#include "raxa/SdkState.h"
#include "seqbuild/MotorMoves.h"
#include "seqbuild/SequencerCustom.h"
#include "sysutil/KvzProbe.h"

namespace {

using raxa::SdkState;

// The motor pulse timing every move sets first.
void raxaSetMotorTiming(KvzDriverBase& driver, const KvzProbe& probe)
{
    driver.setMotorParams(90, 2 * probe.m_motorMinTimeBetweenPulses, 0, 61);
}

} // namespace

int raxaSetupMotor(int enable, int framesPerVolume, int stepsPerFrame)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    SequencerCustom* sequencer = SdkState::Get().sequencer.get();
    if (!driver || !sequencer)
        return 0;
    sequencer->SetupMotor(enable != 0, framesPerVolume, stepsPerFrame);
    driver->enableMotor(enable != 0);
    return 1;
}

double raxaGoToPosition(double angle)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    const KvzProbe& probe = SdkState::Get().selectedProbe;
    const double perStep = MotorMoves::DegreesPerStep(probe);
    if (!driver || perStep == 0.0)
        return 0.0;
    raxaSetMotorTiming(*driver, probe);
    driver->homeMotor(1);
    // A stuck motor reports where it stopped, not where it was sent.
    return MotorMoves::StepFromHome(*driver, probe, angle) * perStep;
}

double raxaStepMotor(int cw, int steps)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    const KvzProbe& probe = SdkState::Get().selectedProbe;
    const double perStep = MotorMoves::DegreesPerStep(probe);
    if (!driver || perStep == 0.0 || steps < 0)
        return 0.0;
    driver->setMotorActive(false);
    raxaSetMotorTiming(*driver, probe);
    driver->enableMotor(true);
    // Each command waits for the motor; one of more than 63 steps would
    // spill into the direction and flag bits of the command byte.
    const double angle = MotorMoves::Step(*driver, cw != 0, steps) * perStep;
    return cw != 0 ? -angle : angle;
}

int raxaSetPower(int power, int maxPositive, int maxNegative)
{
    const auto access = SdkState::DriverAccess();
    SequencerCustom* sequencer = SdkState::Get().sequencer.get();
    if (!sequencer || !sequencer->SetPower(power, maxPositive, maxNegative))
        return 0;
    if (sequencer->GetFrameSize() <= 0)
        return 1;
    return sequencer->Load(true) ? 1 : 0;
}

void raxaSetSyncSignals(int input, int output, int output2)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    SequencerCustom* sequencer = SdkState::Get().sequencer.get();
    if (!sequencer || !driver || !driver->isHWOpened() || driver->isRunning())
        return;
    sequencer->SetSyncSignals(input, output, output2);
    sequencer->Load(true);
}

void raxaSetVCAInfo(raxaVCAInfo info)
{
    // Both integrators stay on whatever the program asks.
    info.lnaIntegratorEnable = 1;
    info.pgaIntegratorEnable = 1;
    SdkState::Get().vcaSettings = info;
}
