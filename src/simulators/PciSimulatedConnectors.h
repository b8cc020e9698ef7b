#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <array>
#include <cstdint>
#include <optional>

namespace simulators {

// The three probe connectors: their 5-bit probe codes (31 for none), read
// out as a 15-bit shift register (connector 0 in bits 10 to 14, 1 in bits 0
// to 4, 2 in bits 5 to 9, bit 14 first), and three latching relays. One port
// carries both: register 4 on boards that address registers by index,
// register 1 of bus 1, device 0 on the others. A relay changes only on a
// full strobe (v, v OR 0x80, v) of a value with its coil bit (0x40) set;
// bits 3 to 5 name the relay and the side (5/6 relay 1 on/off, 3/4 relay 2,
// 1/2 relay 3).
class PciSimulatedConnectors : public PciSimulatedDevice {
public:
    static constexpr int kNoProbe = 31;

    explicit PciSimulatedConnectors(int generation);

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // ---- For tests ----
    void setCode(int connector, int code) { codes_.at(static_cast<size_t>(connector)) = code & 31; }
    int code(int connector) const { return codes_.at(static_cast<size_t>(connector)); }
    bool relay(int relay) const { return relays_.at(static_cast<size_t>(relay - 1)); }
    // Relay switchings since the board was made.
    int relaySwitches() const { return switches_; }
    // The connector whose relay is on, the lowest when several are; -1 for none.
    int activeConnector() const;

private:
    bool isPort(uint32_t bus, uint32_t device, uint32_t reg) const;
    void strobed(uint32_t value);

    int generation_;
    std::array<int, 3> codes_{kNoProbe, kNoProbe, kNoProbe};
    std::array<bool, 3> relays_{};
    int switches_ = 0;
    uint32_t last_ = 0;
    std::optional<uint32_t> armed_;
    uint32_t shiftWord_ = 0;
    int shiftPosition_ = 15;
};

} // namespace simulators
