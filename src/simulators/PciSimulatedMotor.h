#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace simulators {

// The 3D motor controller. Boards that address registers by index reach it
// at 0x40008 (command), 0x40009 (step; counter read), 0x4000A (control),
// 0x4000B (data), 0x4000C (address, third configuration value), 0x4000D
// (table length; table read) and 0x4000E (configuration bytes). The others
// reach it on bus 2, device 4 (1 command, 3 step, 4 counter read, 5
// control, 7 address, 8 data and table read, 9 table length, 10 to 12
// configuration, 2 and 6 status) and device 7 (high bytes and the rest of
// the configuration).
class PciSimulatedMotor : public PciSimulatedDevice {
public:
    struct Config {
        uint32_t speed = 0;
        uint32_t period = 0;
        uint32_t value3 = 0;
        uint32_t value4 = 0;
        uint32_t runFlag = 0;
    };

    explicit PciSimulatedMotor(int generation);

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // ---- For tests ----
    bool enabled() const { return enabled_; }
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    // The home sensor shows at this position; none without one.
    void setHomeSensor(std::optional<int> position) { sensor_ = position; }
    // End stops: the shaft moves within 0 to travel; none without one.
    void setTravel(std::optional<int> travel) { travel_ = travel; }
    // After each move the busy flag stays up for this many status reads;
    // a stuck controller keeps it up for good.
    void setBusyReads(int reads) { busyReads_ = reads; }
    void setStuck(bool stuck) { stuck_ = stuck; }
    // Bits 4 to 6 of the first status register and the second register.
    void setStatus(uint32_t flags1, uint32_t status2);
    uint32_t counter() const { return counter_; }
    void setCounter(uint32_t counter) { counter_ = counter; }
    // Each move: the steps, negative backward.
    const std::vector<int>& moves() const { return moves_; }
    void clearMoves() { moves_.clear(); }
    uint32_t tableWord(uint32_t address) const;
    uint32_t tableLength() const;
    // The table word at this address reads back with bit 0 flipped.
    void failTableWord(uint32_t address) { failing_.insert(address); }
    const Config& config() const { return config_; }
    // Status reads since the board was made.
    int statusReads() const { return statusReads_; }

private:
    bool isThird() const { return generation_ >= 3; }
    void commanded(uint32_t value);
    void controlled(uint32_t value);
    void move(bool forward, int steps);
    uint32_t status1();
    uint32_t address() const;

    int generation_;
    bool enabled_ = false;
    int position_ = 0;
    std::optional<int> sensor_;
    std::optional<int> travel_;
    int busyReads_ = 0;
    int busyLeft_ = 0;
    bool stuck_ = false;
    uint32_t flags1_ = 0;
    uint32_t status2_ = 0;
    uint32_t counter_ = 0;
    uint32_t counterLatch_ = 0;
    uint32_t lastCommand_ = 0;
    uint32_t step_ = 0;
    uint32_t data_ = 0;
    uint32_t addressLow_ = 0;
    uint32_t addressHigh_ = 0;
    uint32_t lengthLow_ = 0;
    uint32_t lengthHigh_ = 0;
    std::vector<uint32_t> configBytes_;
    std::map<uint32_t, uint32_t> device7_;
    std::map<uint32_t, uint32_t> device4_;
    std::map<uint32_t, uint32_t> table_;
    std::set<uint32_t> failing_;
    std::vector<int> moves_;
    Config config_;
    int statusReads_ = 0;
};

} // namespace simulators
