#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <array>
#include <cstdint>
#include <vector>

namespace simulators {

// The third generation's multiplexer board as the driver finds it: register
// 6 of bus 2, device 8 reads its version (low two bits) once it has been
// polled a given number of times, 0 before (and always without a board).
// Its table memory sits behind bus 0, device 3: control (register 1),
// address (2, 3), data (4, 5), count (6, 13) and repeat (14); with control
// bit 1 set, a rising bit 2 stores the data at the address.
class PciSimulatedMux : public PciSimulatedDevice {
public:
    explicit PciSimulatedMux(int32_t generation) : generation_(generation) {}

    static constexpr uint32_t kTableWords = 0x10000;

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // version 0: no board. It answers on poll n + 1.
    void plug(uint32_t version, uint32_t silentPolls)
    {
        version_ = version;
        silentPolls_ = silentPolls;
        polls_ = 0;
    }
    uint32_t polls() const { return polls_; }

    uint32_t tableWord(uint32_t address) const { return table_[address]; }
    uint32_t tableStores() const { return stores_; }
    uint32_t count() const { return registers_[6] | registers_[13] << 8; }
    uint32_t repeat() const { return registers_[14]; }

private:
    int32_t generation_;
    uint32_t version_ = 0;
    uint32_t silentPolls_ = 0;
    uint32_t polls_ = 0;
    std::array<uint32_t, 16> registers_{};
    std::vector<uint16_t> table_ = std::vector<uint16_t>(kTableWords);
    uint32_t stores_ = 0;
};

} // namespace simulators
