#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace simulators {

// One transmit event as the board's transmit engine reads it.
struct PciSimulatedShoot {
    struct Channel {
        int channel = 0;
        int delay = 0; // 12.5 ns ticks
    };
    std::vector<Channel> active; // in channel order
    int clockCount = 0;          // 40 MHz periods per pulse bit, less one
    int shortestRun = 0;         // pulse bits of one polarity in a row; 0: no pulse
    // 40 MHz over the clock periods of one pulse symbol; 0 without a pulse.
    double frequency() const;
};

// Reads transmit blocks from transmit memory by firmware revision (1 to 4):
// the pulse words, then the delay blocks as bit planes.
class PciSimulatedShootDecoder {
public:
    explicit PciSimulatedShootDecoder(int revision);

    // Words of one block; 0 for an unknown revision.
    size_t blockWords() const;
    // The block at `words`, which holds at least blockWords() words.
    PciSimulatedShoot decode(const uint32_t* words) const;

private:
    int revision_;
};

} // namespace simulators
