#pragma once

#include <optional>

struct GLUquadric;

namespace platform::gui {
class OpenGlSurface;
}

// A picture loaded as an OpenGL texture.
struct LogoTexture {
    unsigned name = 0;
    int width = 0;
    int height = 0;
};

// The logo window's scene: a textured ball beside a textured logo plane,
// turned about X (pitch), Y (yaw) and Z (roll), in degrees.
struct LogoScene {
    // Within -45 to 45.
    float pitch = 0;
    // Within [0, 360).
    float yaw = 0;
    float roll = 0;
    // Degrees per 20 ms; the scene turns by itself from the start.
    float pitchSpeed = 0;
    float yawSpeed = 1.0f;
    // The ball's extra turn that trails the motion and settles.
    float pitchLag = 0;
    float yawLag = 0;
    // The window's drawing surface and its context, in place of a device
    // context and a rendering context.
    platform::gui::OpenGlSurface* surface = nullptr;
    float distance = 5.0f;
    GLUquadric* quadric = nullptr;
    std::optional<LogoTexture> ballTexture;
    std::optional<LogoTexture> logoTexture;
    // 0x00BBGGRR.
    unsigned long background = 0xFFFFFF;
    bool showBall = true;

    // Turns by dp about X and dy about Y; false when nothing moved (the
    // turns and the lags all below 0.01), so nothing needs painting.
    bool Turn(float dp, float dy);
};
