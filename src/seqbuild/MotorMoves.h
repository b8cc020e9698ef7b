#pragma once

class KvzDriverBase;
class KvzProbe;

// The moves of a motorised (3-D) probe as the SDKs make them, in whole
// steps. The probe's motor field of view F (thousandths of a degree)
// spans 2N steps, N its motor steps: one step turns it F / 2N / 1000
// degrees. Homing leaves the motor at the centre of its sweep, N steps
// from its start.
namespace MotorMoves {

// The steps of the motor command byte (bits 0 to 5).
inline constexpr int kMostStepsPerCommand = 63;

// Degrees per step; 0 for a probe without motor data, which no move may
// divide by.
double DegreesPerStep(const KvzProbe& probe);
// Waits while the motor's status shows it busy (the first flag); false
// when it stays busy, as a stuck motor does.
bool WaitWhileBusy(KvzDriverBase& driver);
// From the home position to the angle (degrees from the start of the
// sweep), a step at a time once the motor is idle; the step reached, which
// falls short of the target when the motor sticks. The home step for a
// probe without motor data.
int StepFromHome(KvzDriverBase& driver, const KvzProbe& probe, double angle);
// Moves steps towards the start of the sweep (forward) or away from it, as
// commands of at most kMostStepsPerCommand each, every one once the motor
// is idle; the steps sent, 0 for a count of 0 or less.
int Step(KvzDriverBase& driver, bool forward, int steps);

} // namespace MotorMoves
