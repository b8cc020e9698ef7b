#include "simulators/PciSimulatedClocks.h"

namespace simulators {

namespace {
constexpr uint32_t kLocked = 0x10;
constexpr uint32_t kStepDone = 1;
} // namespace

bool PciSimulatedClocks::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (generation_ < 3 || bus != 0 || device != 1 || (reg != 11 && reg != 8))
        return false;
    value = ((reg == 11 ? locked20_ : locked80_) ? kLocked : 0) | kStepDone;
    return true;
}

} // namespace simulators
