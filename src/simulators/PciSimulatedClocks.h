#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace simulators {

// The clock managers and the DDR data path between the receive side and the
// PCI bridge. Each DDR clock has a phase, moved a step at a time, and a set
// of phase positions (counted from the board's start) at which the test
// patterns arrive intact; elsewhere every reading has bit 0 flipped.
//
// First two generations, registers by index: register 2 takes phase steps
// (a write of 6 up, 4 down), pattern strobes (40) and reads back the latched
// reading right after a strobe, else the status (0x10 locked, bit 0 the last
// step done); register 13 sets the test mode (bit 0x40 with 0x10 for the
// pattern, without for a count).
// Third generation: bus 0, device 1 shows the 20 MHz manager's lock (0x10)
// with the 80 MHz clock's last step (low bits 1 when done) in register 11,
// the 80 MHz lock with the 20 MHz clock's step in register 8, and the 80 MHz reading in register 10; bus 0,
// device 2 steps the 80 MHz clock through register 2 and the 20 MHz clock
// through register 1, which also strobes the 80 MHz pattern (32); the 20 MHz
// readings come from bus 2, device 6 (strobe 6 <- 1, high bit 8, low byte 7)
// and bus 1, device 0 (strobe 10 <- 1, high bit 7, low byte 6). Test modes:
// register 2 of bus 0, device 2 <- number x 8 (20 MHz), register 1 of bus 2,
// device 6 <- code OR 0x80 (80 MHz, pattern when code has 8).
class PciSimulatedClocks : public PciSimulatedDevice {
public:
    explicit PciSimulatedClocks(int32_t generation) : generation_(generation) {}

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // Managers that never lock.
    void setLocked(bool locked20, bool locked80)
    {
        locked20_ = locked20;
        locked80_ = locked80;
    }
    // Inclusive ranges of passing phase positions; none passes with an
    // empty list. Until set, every position passes.
    void setPassingWindows(std::vector<std::pair<int, int>> windows);
    // The nth phase step from now on (1 the next) is not done.
    void failStep(int n) { failingStep_ = steps_ + n; }
    // Count readings come back wrong: the verification after a sweep fails.
    void failCounting(bool failing) { failCounting_ = failing; }
    // The phase of the 80 MHz (0) or 20 MHz (1) clock; the first two
    // generations have one, 0.
    int phase(int clock) const { return phase_[clock]; }
    int steps() const { return steps_; }

private:
    enum Side { Single, Transmit, Receive };
    void step(int clock, int direction);
    void testMode(bool pattern);
    void strobe(Side side);
    bool passes(int clock) const;

    int32_t generation_;
    bool locked20_ = true;
    bool locked80_ = true;
    bool everywhere_ = true;
    std::vector<std::pair<int, int>> windows_;
    std::array<int, 2> phase_{};
    std::array<bool, 2> stepDone_{true, true};
    int steps_ = 0;
    int failingStep_ = -1;
    bool failCounting_ = false;
    bool pattern_ = true;
    std::array<int, 3> index_{};
    std::array<uint32_t, 3> latched_{};
    bool justStrobed_ = false;
};

} // namespace simulators
