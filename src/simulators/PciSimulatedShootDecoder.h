#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace simulators {

// One transmit event as the board's transmit engine reads it.
struct PciSimulatedShoot {
    struct Channel {
        int channel = 0;
        int delay = 0; // 12.5 ns ticks; continuous wave: the phase field
    };
    std::vector<Channel> active; // in channel order
    int clockCount = 0;          // 40 MHz periods per pulse bit, less one
    int shortestRun = 0;         // pulse bits of one polarity in a row; 0: no pulse
    int continuousSlots = 0;     // continuous wave: slots that carry its mark
    // 40 MHz over the clock periods of one pulse symbol; 0 without a pulse.
    double frequency() const;
};

// Reads transmit blocks from transmit memory by firmware revision (1 to 4):
// the pulse words, then the delay blocks as bit planes. Continuous-wave
// blocks of revisions 2 and 4 lay their slots out in fields of their own; a
// slot drives its channel only with the continuous-wave mark.
class PciSimulatedShootDecoder {
public:
    explicit PciSimulatedShootDecoder(int revision, bool continuous = false);

    // Words of one block; 0 for an unknown revision.
    size_t blockWords() const;
    // The block at `words`, which holds at least blockWords() words.
    PciSimulatedShoot decode(const uint32_t* words) const;

private:
    int revision_;
    bool continuous_;
};

} // namespace simulators
