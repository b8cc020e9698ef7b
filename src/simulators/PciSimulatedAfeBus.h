#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace simulators {

// The fourth generation's eight AFEs on their serial bus (bus 2, device
// 12). Register 2 holds the chip selects, one bit per AFE, active low;
// register 3 the clock lines (bit 0 for AFEs 0 to 3, bit 1 for 4 to 7) and
// the data lines (bits 4 and 5 likewise). A selected AFE takes its data
// line on each rising clock: 8 address bits, then 16 data bits, most
// significant first; deselected after exactly 24 bits it stores the value.
// With bit 1 of its register 0 set (read mode) it stores only register 0
// and instead drives, from the ninth rising clock on, the addressed
// register's bits, most significant first, on its bit of register 4.
class PciSimulatedAfeBus : public PciSimulatedDevice {
public:
    static constexpr int kAfes = 8;

    explicit PciSimulatedAfeBus(int32_t generation) : generation_(generation) {}

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // The 16-bit value of an AFE register (0 until written).
    uint16_t afeRegister(int afe, int reg) const { return afes_[afe].registers[reg & 0xFF]; }
    // Values stored (read-mode cycles not counted) and cycles of a wrong length.
    uint32_t writes(int afe) const { return static_cast<uint32_t>(afes_[afe].stores.size()); }
    // Every value an AFE stored, oldest first: (register, value).
    const std::vector<std::pair<int, uint16_t>>& stores(int afe) const { return afes_[afe].stores; }
    uint32_t brokenCycles() const { return broken_; }

private:
    struct Afe {
        std::array<uint16_t, 256> registers{};
        bool selected = false;
        int bits = 0;
        uint32_t shift = 0;
        std::vector<std::pair<int, uint16_t>> stores;
    };
    bool readMode(const Afe& afe) const { return afe.registers[0] & 2; }
    void selects(uint32_t value);
    void lines(uint32_t value);

    int32_t generation_;
    std::array<Afe, kAfes> afes_{};
    uint32_t lines_ = 0;
    uint32_t broken_ = 0;
};

} // namespace simulators
