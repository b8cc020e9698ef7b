#pragma once

#include "simulators/PciSimulatedMotion.h"
#include "simulators/PciSimulatedProbeGeometry.h"
#include "simulators/PciSimulatedScatterer.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace simulators {

// What the simulated board images: scatterers in a plane, in micrometres,
// origin at the centre of the array face, z down, some of them moving. Its
// text is that of the phantom statements in PciSimulatedBoardFile.h.
class PciSimulatedPhantom {
public:
    using Point = PciSimulatedScatterer;
    struct Cyst {
        double x = 0;
        double z = 0;
        double radius = 0;
    };
    // Speckle fills this field (µm): the fan of the convex probe down to
    // 120 mm (about ±87 mm wide there), with room for its outer beams.
    static constexpr double kFieldHalfWidth = 95000.0;
    static constexpr double kFieldDepth = 125000.0;
    // The core of the field, drawn first from the seed: its speckle is that
    // of the smaller field the phantom once had, so that pictures of it keep
    // their grain; the rest of the field is drawn after it.
    static constexpr double kCoreHalfWidth = 40000.0;
    static constexpr double kCoreDepth = 100000.0;
    // Blood against the speckle: twice the scatterers per area at 1/√32 of
    // the amplitude, 12 dB below the tissue.
    static constexpr double kBloodDensity = 2.0;
    static constexpr double kBloodAmplitude = 0.1767766952966369;

    // The built-in phantom.
    PciSimulatedPhantom();
    // Its text, in the file form.
    static const char* builtInText();

    // Reads a phantom from text; on a malformed line returns false, leaves
    // this phantom as it was and puts a message naming the line in `error`,
    // after `source` (what the text came from). A point must lie in the
    // medium below the face of one of the element rows `faces` (those of the
    // board that images it).
    bool parse(const std::string& text, std::string& error, const std::string& source = "Phantom",
               std::span<const PciSimulatedProbeGeometry> faces = kFixtureProbeGeometries);
    bool load(const std::filesystem::path& file, std::string& error);

    // The whole of a text file; false with why in `error` (a folder, a file
    // that cannot be opened or read), `what` naming the kind of file.
    static bool readText(const std::filesystem::path& file, std::string& text, std::string& error,
                         const std::string& what);
    // The numbers left in `words`, each finite; false when anything else follows.
    static bool numbers(std::istringstream& words, std::vector<double>& out);
    // "<source> line <n>: <reason>: "<the line, control bytes escaped>"".
    static std::string lineError(const std::string& source, int number, const std::string& line,
                                 const std::string& reason);

    double sound() const { return sound_; }
    uint32_t seed() const { return seed_; }
    const std::vector<Point>& points() const { return points_; }
    const std::vector<Cyst>& cysts() const { return cysts_; }
    // Speckle scatterers per mm²; 0 for a phantom without speckle.
    double speckleDensity() const { return speckleAmplitude_ != 0 ? speckleDensity_ : 0; }
    double speckleAmplitude() const { return speckleAmplitude_; }
    // Point targets and the speckle drawn from the seed, cysts and vessels
    // left empty, in order of x, so that a beam finds the ones beside it by
    // search. They hold still but for compression.
    const std::vector<Point>& scatterers() const { return scatterers_; }
    // Blood, walls and compression.
    const PciSimulatedMotion& motion() const { return motion_; }
    // Nothing moves: every frame the same.
    bool still() const;

private:
    struct FromText {
        const char* text;
    };
    // A phantom read from text known to be sound.
    explicit PciSimulatedPhantom(FromText from);
    // The built-in phantom, read and drawn once: drawing its speckle took
    // most of a simulated board's start-up, and every board starts with it.
    static const PciSimulatedPhantom& builtIn();

    // One statement into `next`; false when its numbers do not fit it, with
    // how many it takes in `takes` (null: no such statement).
    static bool statement(PciSimulatedPhantom& next, const std::string& keyword, const std::vector<double>& v,
                          std::span<const PciSimulatedProbeGeometry> faces, const char*& takes);
    void build();

    double sound_ = 1540;
    uint32_t seed_ = 1;
    double speckleDensity_ = 0; // per mm²
    double speckleAmplitude_ = 0;
    std::vector<Point> points_;
    std::vector<Cyst> cysts_;
    PciSimulatedMotion motion_;
    std::vector<Point> scatterers_;
};

} // namespace simulators
