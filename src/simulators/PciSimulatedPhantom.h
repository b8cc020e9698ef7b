#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace simulators {

// What the simulated board images: scatterers in a plane, in micrometres,
// origin at the centre of the array face, z down.
//
// File form, one statement a line, `#` starts a comment:
//   sound <m/s>
//   speckle <seed> <per mm²> <amplitude>
//   point <x> <z> <amplitude>
//   cyst <x> <z> <radius>        (no speckle inside)
class PciSimulatedPhantom {
public:
    struct Point {
        double x = 0;
        double z = 0;
        double amplitude = 0;
    };
    struct Cyst {
        double x = 0;
        double z = 0;
        double radius = 0;
    };
    // Speckle fills this field (µm).
    static constexpr double kFieldHalfWidth = 40000.0;
    static constexpr double kFieldDepth = 100000.0;

    // The built-in phantom.
    PciSimulatedPhantom();

    // Reads a phantom from text; on a malformed line returns false, leaves
    // this phantom as it was and puts a message naming the line in `error`,
    // after `source` (what the text came from).
    bool parse(const std::string& text, std::string& error, const std::string& source = "Phantom");
    bool load(const std::filesystem::path& file, std::string& error);

    double sound() const { return sound_; }
    uint32_t seed() const { return seed_; }
    const std::vector<Point>& points() const { return points_; }
    const std::vector<Cyst>& cysts() const { return cysts_; }
    // Point targets and the speckle drawn from the seed, cysts left empty,
    // in order of x, so that a beam finds the ones beside it by search.
    const std::vector<Point>& scatterers() const { return scatterers_; }

private:
    void build();

    double sound_ = 1540;
    uint32_t seed_ = 1;
    double speckleDensity_ = 0; // per mm²
    double speckleAmplitude_ = 0;
    std::vector<Point> points_;
    std::vector<Cyst> cysts_;
    std::vector<Point> scatterers_;
};

} // namespace simulators
