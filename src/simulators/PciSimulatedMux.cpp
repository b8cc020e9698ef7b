#include "simulators/PciSimulatedMux.h"

namespace simulators {

bool PciSimulatedMux::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (generation_ < 3 || bus != 2 || device != 8 || reg != 6)
        return false;
    ++polls_;
    value = polls_ > silentPolls_ ? version_ & 3 : 0;
    return true;
}

} // namespace simulators
