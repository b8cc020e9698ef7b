#pragma once

#include "simulators/PciSimulatedPhantom.h"
#include "simulators/PciSimulatedPulse.h"
#include "simulators/PciSimulatedRaylineTable.h"
#include "simulators/PciSimulatedShootDecoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simulators {

// The element row of the probe on the active connector; a radius of 0 is a
// flat array (linear or phased).
struct PciSimulatedProbeGeometry {
    int elements = 128;
    double pitch = 300;  // µm
    double radius = 0;   // µm
};

// Where one line looks, as decoded from the board's tables.
struct PciSimulatedBeam {
    bool valid = false;     // false: a noise line
    double x = 0, z = 0;    // aperture centre, µm
    double dirX = 0, dirZ = 1;
    double sinSteer = 0;    // from the transmit delays, against the element normal
    double aperture = 0;    // µm
    double frequency = 0;   // Hz
    double firstTick = 0;   // round-trip time of sample 0, 25 ns ticks
    uint32_t decimation = 1;
    std::string problem;    // why a line is noise
};

// Echo lines computed from the programmed tables and a phantom.
class PciSimulatedEchoes {
public:
    PciSimulatedEchoes(const PciSimulatedPhantom& phantom, PciSimulatedProbeGeometry probe, int revision);

    // The beam of `line`, whose shoot is the one programmed on `previous`.
    PciSimulatedBeam beam(const PciSimulatedRayline& line, const PciSimulatedRayline& previous,
                          const std::vector<uint32_t>& transmit) const;
    // The line's line.samples words, two signed 16-bit samples each, the
    // earlier in the low half; lineIndex seeds the noise. Clipped samples
    // are counted.
    void synthesise(const PciSimulatedBeam& beam, const PciSimulatedRayline& line, size_t lineIndex,
                    const std::vector<uint32_t>& coefficient, uint32_t* out, uint64_t& clipped);

private:
    // The scatterers' echoes along a valid beam into rf_.
    void addEchoes(const PciSimulatedBeam& beam, size_t count);
    // rf_ times the line's gain curve at each sample's depth.
    void applyGain(const PciSimulatedBeam& beam, const PciSimulatedRayline& line,
                   const std::vector<uint32_t>& coefficient);
    // Element position and normal angle along the row.
    double elementAngle(double element) const;

    const PciSimulatedPhantom& phantom_;
    PciSimulatedProbeGeometry probe_;
    PciSimulatedShootDecoder decoder_;
    // The pulse of the last beam: a frame's lines share one.
    std::optional<PciSimulatedPulse> pulse_;
    std::vector<float> rf_;
    std::vector<int32_t> samples_;
    // Receiver noise drawn once from the phantom's seed, in counts.
    static constexpr size_t kNoiseSamples = 1u << 16;
    std::vector<float> noise_;
};

} // namespace simulators
