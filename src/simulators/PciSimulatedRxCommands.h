#pragma once

#include "simulators/PciSimulatedAfeBus.h"
#include "simulators/PciSimulatedDevice.h"

#include <cstdint>
#include <map>

namespace simulators {

// The fourth generation's receive board behind bus 2, device 3.
//
// Command interface: register 6 the address (bits 5 and 6 the group, 0 to 4
// its register), 7 the value's low byte, 15 its bits 8 to 13; register 8
// carries the strobe (0x20) and, while its bit 0x40 is set, a rising strobe
// takes the access: a write with bit 0x10, else a read, whose 14-bit value
// shows in register 9 (low byte) and 10 (bits 8 to 11 in its low nibble,
// 12 and 13 in its bits 6 and 7, bit 4 set once the access is done).
//
// AFE alignment: register 1 written 0 starts a try; register 3 reads 0x78
// when the try passes, 0x08 otherwise. A try passes once the tries the test
// made fail are spent and all AFEs on the serial bus hold one test pattern
// in its register 2 (0x2000 desync, 0x4000 deskew). Each AFE's own
// alignment shows in bit 3 of one receive register (20 and 21 of each
// group; AFEs 0 and 1 in group 2, 2 and 3 in group 0, 4 and 5 in group 1, 6
// and 7 in group 3).
class PciSimulatedRxCommands : public PciSimulatedDevice {
public:
    PciSimulatedRxCommands(int32_t generation, const PciSimulatedAfeBus& afes);

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    uint32_t rxRegister(uint32_t address) const;
    void setRxRegister(uint32_t address, uint32_t value) { registers_[address & 0x7F] = value & 0x3FFF; }
    // The first n tries fail: at the desync check, or with atDeskew past
    // it at the deskew check.
    void failTries(uint32_t n, bool atDeskew = false)
    {
        failingTries_ = n;
        failAtDeskew_ = atDeskew;
    }
    uint32_t tries() const { return tries_; }
    // An AFE that never reports itself aligned.
    void killAfe(int afe);
    uint32_t writes() const { return writes_; }
    uint32_t reads() const { return reads_; }

private:
    bool here(uint32_t bus, uint32_t device) const { return generation_ == 4 && bus == 2 && device == 3; }
    void strobe(uint32_t value);
    uint32_t alignmentStatus() const;

    int32_t generation_;
    const PciSimulatedAfeBus& afes_;
    std::map<uint32_t, uint32_t> registers_;
    uint32_t address_ = 0;
    uint32_t low_ = 0;
    uint32_t high_ = 0;
    uint32_t control_ = 0;
    uint32_t result_ = 0;
    bool done_ = false;
    uint32_t writes_ = 0;
    uint32_t reads_ = 0;
    uint32_t tries_ = 0;
    uint32_t failingTries_ = 0;
    bool failAtDeskew_ = false;
};

} // namespace simulators
