#pragma once

#include "simulators/PciSimulatedScatterer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace simulators {

// What moves in the phantom, and where it is at a shot's time: blood flowing
// along vessels, reflecting walls moving up and down, and the whole medium
// pressed from the array face frame by frame, stiff inclusions less. Lengths
// in micrometres, speeds in micrometres a second, times in seconds.
class PciSimulatedMotion {
public:
    // Blood inside the radius of the segment from (x1, z1) to (x2, z2) flows
    // towards (x2, z2), `peak` on the axis falling as 1 − (r / radius)²
    // towards the wall. With a period the flow pulses: at `pulsatility` 1 it
    // swings from the peak (at times 0, period, ...) down to standstill.
    struct Vessel {
        double x1 = 0, z1 = 0, x2 = 0, z2 = 0;
        double radius = 0;
        double peak = 0;
        double period = 0; // 0: steady
        double pulsatility = 0;
    };
    // A reflecting layer between x1 and x2 at depth z + displacement ×
    // sin(2π t / period).
    struct Wall {
        double x1 = 0, x2 = 0, z = 0;
        double amplitude = 0;
        double displacement = 0;
        double period = 0; // 0: still
    };
    // A disc that takes the compression divided by its stiffness ratio.
    struct Inclusion {
        double x = 0, z = 0;
        double radius = 0;
        double ratio = 1;
    };
    // Frames over which the medium is pressed, and then as many over which
    // it is released, so that it never runs out of depth.
    static constexpr uint64_t kPressFrames = 10;

    void addVessel(const Vessel& vessel);
    void addWall(const Wall& wall) { walls_.push_back(wall); }
    void addInclusion(const Inclusion& inclusion) { inclusions_.push_back(inclusion); }
    // The strain the medium takes from one frame to the next while pressed.
    void setStrainPerFrame(double strain) { strainPerFrame_ = strain; }

    const std::vector<Vessel>& vessels() const { return vessels_; }
    const std::vector<Wall>& walls() const { return walls_; }
    const std::vector<Inclusion>& inclusions() const { return inclusions_; }
    double strainPerFrame() const { return strainPerFrame_; }

    // Whether (x, z) lies inside a vessel.
    bool inVessel(double x, double z) const;
    // Fills the vessels with blood scatterers, `density` per mm², amplitudes
    // from `amplitude` (a normal draw with that deviation), seeded.
    void fillVessels(uint32_t seed, double density, double amplitude);
    size_t bloodCount() const;

    // The strain the medium holds in a frame (counted from the run's start).
    double strainAt(uint64_t frame) const;
    // The depth of (x, z) once the medium holds `strain`: the face stays,
    // each depth moves up by the strain of the layers above it.
    double compress(double x, double z, double strain) const;
    // The blood between xFrom and xTo at `time`, compressed by `strain`,
    // appended to `out`, in the order it was filled. Blood leaving a
    // vessel's far end comes back in at its start as new blood: an echo of
    // its own and either side of the axis at the distance it keeps, drawn
    // from the seed, the scatterer and its lap.
    void bloodAt(double time, double strain, double xFrom, double xTo, std::vector<PciSimulatedScatterer>& out) const;
    // A wall's depth at `time`, before compression.
    double wallDepth(const Wall& wall, double time) const;
    // The seconds of peak flow that the vessel's blood has moved by `time`:
    // blood goes its own speed times them.
    static double flowTime(const Vessel& vessel, double time);

private:
    // A vessel's blood, scatterer by scatterer, at time 0.
    struct Blood {
        std::vector<double> along;  // µm from (x1, z1)
        std::vector<double> across; // µm off the axis
        std::vector<double> speed;  // at the flow's peak, µm/s
        std::vector<double> amplitude;
        // Echoes that blood coming in again draws from, by a hash of the
        // scatterer and its lap seeded by `salt`.
        std::vector<double> fresh;
        uint64_t salt = 0;
    };
    static constexpr int kFreshBits = 12;
    static constexpr size_t kFreshLevels = size_t{1} << kFreshBits;
    struct Axis {
        double length = 0;
        double inverse = 0; // 1 / length
        double dirX = 0, dirZ = 0; // unit, along the flow
        double left = 0, right = 0; // x extent
    };
    // The bits that a scatterer's lap draws its echo and side from.
    static uint64_t lapDraw(uint64_t salt, size_t scatterer, int64_t lap);

    std::vector<Vessel> vessels_;
    std::vector<Axis> axes_;
    std::vector<Wall> walls_;
    std::vector<Inclusion> inclusions_;
    double strainPerFrame_ = 0;
    std::vector<Blood> blood_; // by vessel
};

} // namespace simulators
