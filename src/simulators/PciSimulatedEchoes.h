#pragma once

#include "simulators/PciSimulatedAperture.h"
#include "simulators/PciSimulatedFocusing.h"
#include "simulators/PciSimulatedPhantom.h"
#include "simulators/PciSimulatedProbeGeometry.h"
#include "simulators/PciSimulatedPulse.h"
#include "simulators/PciSimulatedRaylineTable.h"
#include "simulators/PciSimulatedShootDecoder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace simulators {

// Where one line looks, as decoded from the board's tables, and when it fires.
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
    // The shot's time (s) and frame, counted from the start of the run:
    // moving scatterers are where they are then.
    double time = 0;
    uint64_t frame = 0;
    // The transmit and receive focusing of the tables; without a receive
    // focus record the lateral spread follows the transmit aperture alone.
    std::shared_ptr<const PciSimulatedFocusing> focusing;
};

// Echo lines computed from the programmed tables and a phantom.
class PciSimulatedEchoes {
public:
    PciSimulatedEchoes(const PciSimulatedPhantom& phantom, PciSimulatedProbeGeometry probe, int revision);

    // The beam of `line`, whose shoot is the one programmed on `previous`;
    // with the delay memory, focused by the line's receive focus record.
    PciSimulatedBeam beam(const PciSimulatedRayline& line, const PciSimulatedRayline& previous,
                          const std::vector<uint32_t>& transmit, const std::vector<uint32_t>* delay = nullptr) const;
    // The line's line.samples words, two signed 16-bit samples each, the
    // earlier in the low half; lineIndex seeds the noise. Clipped samples
    // are counted.
    void synthesise(const PciSimulatedBeam& beam, const PciSimulatedRayline& line, size_t lineIndex,
                    const std::vector<uint32_t>& coefficient, uint32_t* out, uint64_t& clipped);
    // Takes the beam patterns `before` computed, for the same probe: a row
    // of elements has the same pattern whatever tables fire it, so new
    // tables (another depth, another pulse rate) decode their beams mostly
    // from patterns known.
    void KeepPatternsOf(PciSimulatedEchoes& before);

private:
    // The scatterers' echoes along a valid beam into rf_.
    void addEchoes(const PciSimulatedBeam& beam, size_t count);
    // Each element's input noise into rf_ as the line's receive aperture
    // sums it, from the seeded noise at `at` on.
    void addInputNoise(const PciSimulatedBeam& beam, size_t at);
    // rf_ times the analog half of the line's gain curve at each sample's
    // depth; the digital half of each sample's point into digital_.
    void applyGain(const PciSimulatedBeam& beam, const PciSimulatedRayline& line,
                   const std::vector<uint32_t>& coefficient);
    // Element position on the face (x, z) and its normal's angle.
    double elementAngle(double element) const;
    std::pair<double, double> elementPlace(double element) const;
    // The focusing of a valid beam, whose shoot is centred on element
    // `centre`, from the record at line.baseDl; none when the line has no
    // record or the record weights no channel.
    std::shared_ptr<const PciSimulatedFocusing> focusing(const PciSimulatedBeam& beam, double centre,
                                                         const PciSimulatedShoot& shoot,
                                                         const PciSimulatedRayline& line,
                                                         const std::vector<uint32_t>& delay) const;
    // The still scatterers as compressed in a frame.
    const std::vector<PciSimulatedScatterer>& stillAt(uint64_t frame);
    // The still scatterers' echoes of an uncompressed frame along the beam,
    // taken from an earlier line that looked the same way; else added by
    // `add` into rf_ (cleared before) and kept for the next such line.
    template <typename Add>
    void stillEchoes(const PciSimulatedBeam& beam, const Add& add);
    // The moving scatterers a beam may reach between xFrom and xTo at its
    // shot, into moving_: blood, and of each wall the point nearest the axis.
    void movingAt(const PciSimulatedBeam& beam, double xFrom, double xTo);

    const PciSimulatedPhantom& phantom_;
    PciSimulatedProbeGeometry probe_;
    PciSimulatedShootDecoder decoder_;
    // The pulse of the last beam: a frame's lines share one.
    std::optional<PciSimulatedPulse> pulse_;
    std::vector<float> rf_;
    // The digital gain each sample takes after the converter.
    std::vector<float> digital_;
    std::vector<int32_t> samples_;
    // The aperture's share of an element's noise, sample by sample.
    std::vector<float> share_;
    // Receiver noise drawn once from the phantom's seed, of unit deviation.
    static constexpr size_t kNoiseSamples = 1u << 16;
    std::vector<float> noise_;
    // The still scatterers of the last compressed frame.
    std::optional<uint64_t> compressedFrame_;
    std::vector<PciSimulatedScatterer> compressed_;
    std::vector<PciSimulatedScatterer> moving_;
    // The still scatterers' echoes by the beam they were computed along:
    // they stay the same from frame to frame while the phantom is not
    // compressed, and the lines of an ensemble look the same way. At most
    // kKeptSamples samples in all are kept.
    using BeamKey = std::tuple<double, double, double, double, double, double, double, uint32_t,
                               const PciSimulatedFocusing*, size_t, const PciSimulatedScatterer*, size_t>;
    struct KeptEchoes {
        // Held so that no other focusing takes its address while the key names it.
        std::shared_ptr<const PciSimulatedFocusing> focusing;
        std::vector<float> rf;
    };
    static constexpr size_t kKeptSamples = size_t{8} << 20;
    std::map<BeamKey, KeptEchoes> stillEchoes_;
    size_t keptSamples_ = 0;
    // Beam patterns by row (positions to the µm, weights): the lines of a
    // sequence mostly share a handful. Kept by beam(), which is otherwise const.
    mutable std::map<std::vector<int64_t>, std::shared_ptr<const PciSimulatedAperture>> patterns_;
    // Focusings by their inputs, bit for bit: a pass's lines hold a few
    // hundred at most. Kept by beam() too.
    mutable std::map<std::vector<uint64_t>, std::shared_ptr<const PciSimulatedFocusing>> focusings_;
};

} // namespace simulators
