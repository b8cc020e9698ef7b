#include "simulators/PciSimulatedFpga.h"

namespace simulators {

void PciSimulatedFpga::program(uint32_t value)
{
    const uint32_t rising = value & ~program_ & 0xFF;
    program_ = value;
    for (uint32_t bit = 1; bit <= 0x80; bit <<= 1)
        if (rising & bit)
            streams_[bit] = Stream{};
    // One bit pulsed is one FPGA being configured; several rising together
    // only release their FPGAs, empty.
    if (rising != 0 && (rising & (rising - 1)) == 0) {
        ++loads_[rising];
        current_ = rising;
    }
    if (!(program_ & current_))
        current_ = 0;
}

void PciSimulatedFpga::configBit(uint32_t value)
{
    if (current_ == 0)
        return;
    Stream& s = streams_[current_];
    s.partial = s.partial << 1 | (value & 1);
    if (++s.bits == 8) {
        s.bytes.push_back(static_cast<uint8_t>(s.partial));
        s.partial = 0;
        s.bits = 0;
    }
}

void PciSimulatedFpga::written(uint32_t, uint32_t, uint32_t, uint32_t) {}

bool PciSimulatedFpga::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    // Before its stream the receive board's registers read back as written.
    if (!receiveLoaded())
        return false;
    if (generation_ < 3) {
        if (reg != 7)
            return false;
        value = firmwareId_;
        return true;
    }
    if (bus == 1 && device == 0 && reg == 4) {
        value = firmwareId_;
        return true;
    }
    if (bus == 2 && device == 3 && reg == 13) {
        value = withholdLoaded_ ? 0 : 0xF0;
        return true;
    }
    if (bus == 2 && device == 3 && reg == 4) {
        value = configuration_;
        return true;
    }
    return false;
}

std::vector<uint8_t> PciSimulatedFpga::stream(uint32_t fpgaBit) const
{
    const auto found = streams_.find(fpgaBit);
    return found == streams_.end() ? std::vector<uint8_t>() : found->second.bytes;
}

uint32_t PciSimulatedFpga::loads(uint32_t fpgaBit) const
{
    const auto found = loads_.find(fpgaBit);
    return found == loads_.end() ? 0 : found->second;
}

bool PciSimulatedFpga::transmitMasterFailing() const
{
    const uint32_t n = loads(kTransmitMaster);
    return n > 0 && n <= failingMasterLoads_;
}

void PciSimulatedFpga::setReceiveIdentity(uint32_t firmwareId, uint32_t configuration)
{
    firmwareId_ = firmwareId;
    configuration_ = configuration;
}

} // namespace simulators
