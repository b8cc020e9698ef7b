#pragma once

#include <cstdint>

// The motor configuration that setMotorConfig takes and homeMotor reuses.
struct MotorConfig {
    int32_t speed = 90;
    int32_t period = 20000;
    int32_t value3 = 0;
    int32_t value4 = 255;
    uint8_t flags = 0;
};
