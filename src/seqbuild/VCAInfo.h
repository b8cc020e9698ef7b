#pragma once

#include <cstdint>

// The receive amplifier settings that go to the driver's loadVCA, in the
// driver's argument order.
struct VCAInfo {
    int32_t amplification = 0;
    int32_t activetermination = 0;
    int32_t inclamp = 0;
    int32_t lpf = 0;
    int32_t lnaIntegratorEnable = 0;
    int32_t pgaIntegratorEnable = 0;
    int32_t hpfDigitalEnable = 0;
    int32_t hpfDigitalValue = 0;
};
