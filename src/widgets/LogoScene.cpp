#include "widgets/LogoScene.h"

#include <cmath>

namespace {

constexpr float kStill = 0.01f;
constexpr float kPitchLimit = 45.0f;

// The ball's lag halves each step and takes half of the new turn, less as
// the turn grows.
float trail(float lag, float turn)
{
    const float next = lag * 0.5f - (100.0f - std::fabs(turn)) * turn / 100.0f * 0.5f;
    return std::fabs(next) < kStill ? 0.0f : next;
}

} // namespace

bool LogoScene::Turn(float dp, float dy)
{
    if (std::fabs(dp) < kStill && std::fabs(dy) < kStill && std::fabs(pitchLag) < kStill &&
        std::fabs(yawLag) < kStill)
        return false;
    pitch += dp;
    if (pitch >= kPitchLimit) {
        pitch = kPitchLimit;
        pitchSpeed = 0;
    } else if (pitch < -kPitchLimit) {
        pitch = -kPitchLimit;
        pitchSpeed = 0;
    }
    pitchLag = trail(pitchLag, dp);
    yaw += dy;
    while (yaw >= 360.0f)
        yaw -= 360.0f;
    while (yaw < 0.0f)
        yaw += 360.0f;
    yawLag = trail(yawLag, dy);
    return true;
}
