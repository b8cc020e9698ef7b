/*
 * Turns phantom text into the scatterers and motion that the simulated board images. Each line is
 * checked and added to a working copy, and once the whole text has passed, the speckle and blood
 * are drawn from the seed and the copy replaces the phantom. A refused line therefore leaves the
 * old phantom untouched. The default phantom takes the same path once, and later default
 * constructions copy the result.
 */
#include "simulators/PciSimulatedPhantom.h"

#include "simulators/PciSimulatedCystGrid.h"

#include "platform/PrintableText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace simulators {

namespace {

// Each statement here has to pass parse with its default faces, since the constructor that reads
// it reports no error. In the speckle line, 1 is the seed, 2 the density and 300 the amplitude.
constexpr const char* kDefault = R"(# Points every 10 mm down the axis, a row at 30 mm, two cysts in speckle,
# a vessel rising at 45° through 25 mm on the left and a wall beating at 50 mm
# on the right.
sound 1540
speckle 1 2 300
point 0 10000 6000
point 0 20000 6000
point 0 30000 6000
point 0 40000 6000
point 0 50000 6000
point 0 60000 6000
point -10000 30000 6000
point -5000 30000 6000
point 5000 30000 6000
point 10000 30000 6000
cyst -8000 40000 4000
cyst 8000 20000 2000
vessel -18000 31000 -6000 19000 3000 400000
wall 4000 18000 50000 4000 1000 1000
)";

constexpr double kMaxStrainPerFrame = 0.05;
constexpr const char* kVesselNumbers = "6 or 8 valid numbers: x1 z1 x2 z2 radius peak-speed [period pulsatility]";

// The first rule of a vessel's that its numbers break, or null.
const char* vesselFault(const std::vector<double>& v)
{
    // The count is settled first because the tests below index v without checking; v[6] and v[7]
    // are read only when n is 8.
    const size_t n = v.size();
    if (n != 6 && n != 8)
        return kVesselNumbers;
    if (v[0] == v[2] && v[1] == v[3])
        return "two different ends";
    if (v[4] <= 0)
        return "a radius above 0";
    // The flow runs from the first end towards the second: a peak below 0
    // would run it the other way under a name that says this way.
    if (v[5] < 0)
        return "a peak speed of 0 or more (swap the ends for flow the other way)";
    if (n == 8 && v[6] <= 0)
        return "a period above 0";
    if (n == 8 && (v[7] < 0 || v[7] > 1))
        return "a pulsatility of 0 to 1";
    return nullptr;
}
constexpr double kLeastSound = 1000;
constexpr double kMostSound = 2500;

} // namespace

// Copies the shared instance, scatterers included, so nothing is parsed or drawn again.
PciSimulatedPhantom::PciSimulatedPhantom() : PciSimulatedPhantom(builtIn()) {}

PciSimulatedPhantom::PciSimulatedPhantom(FromText from)
{
    // The message is dropped, so the text must be one that parses; after a refusal only the member
    // defaults would remain.
    std::string error;
    parse(from.text, error);
}

const PciSimulatedPhantom& PciSimulatedPhantom::builtIn()
{
    // Built through FromText because the default constructor calls this function and would
    // re-enter the static's own initialisation. The language runs that initialisation once, even
    // with several threads.
    static const PciSimulatedPhantom phantom(FromText{kDefault});
    return phantom;
}

const char* PciSimulatedPhantom::builtInText()
{
    return kDefault;
}

bool PciSimulatedPhantom::readText(const std::filesystem::path& file, std::string& text, std::string& error,
                                   const std::string& what)
{
    std::error_code status;
    // Tested before opening, as some platforms open a folder as a stream without complaint. The
    // error_code form does not throw, and a missing file goes on to the open below, which reports
    // it.
    if (std::filesystem::is_directory(file, status)) {
        error = "Cannot read " + what + " " + file.string() + ": it is a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "Cannot read " + what + " " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream whole;
    // An empty file inserts nothing and sets the fail bit of `whole` alone, so it still succeeds,
    // with empty text.
    whole << in.rdbuf();
    if (in.bad()) {
        error = "Cannot read " + what + " " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    text = whole.str();
    return true;
}

bool PciSimulatedPhantom::load(const std::filesystem::path& file, std::string& error)
{
    std::string text;
    return readText(file, text, error, "phantom") && parse(text, error, "Phantom " + file.string());
}

bool PciSimulatedPhantom::statement(PciSimulatedPhantom& next, const std::string& keyword,
                                    const std::vector<double>& v, std::span<const PciSimulatedProbeGeometry> faces,
                                    const char*& takes)
{
    const size_t n = v.size();
    // In each branch the count is tested before any v[...] is read. Repeated sound or speckle
    // lines replace the earlier values, while points and cysts accumulate.
    if (keyword == "sound") {
        takes = "1 valid number, a sound speed of 1000 to 2500 m/s";
        if (n != 1 || v[0] < kLeastSound || v[0] > kMostSound)
            return false;
        next.sound_ = v[0];
    } else if (keyword == "speckle") {
        takes = "3 valid numbers, a density of 0 to 100 a square millimetre";
        // The seed's range keeps the cast below defined, as a double outside uint32_t has no
        // defined conversion. A fraction is cut off: 1.9 gives seed 1.
        if (n != 3 || v[0] < 0 || v[0] > 4294967295.0 || v[1] < 0 || v[1] > 100)
            return false;
        next.seed_ = static_cast<uint32_t>(v[0]);
        next.speckleDensity_ = v[1];
        next.speckleAmplitude_ = v[2];
    } else if (keyword == "point") {
        takes = "3 valid numbers, the point in the medium below a probe's face";
        // One face that holds the point is enough; with no faces at all, every point is refused.
        if (n != 3 || std::none_of(faces.begin(), faces.end(),
                                   [&](const PciSimulatedProbeGeometry& face) { return face.holds(v[0], v[1]); }))
            return false;
        next.points_.push_back({v[0], v[1], v[2]});
    } else if (keyword == "cyst") {
        takes = "3 valid numbers, a radius above 0";
        if (n != 3 || v[2] <= 0)
            return false;
        next.cysts_.push_back({v[0], v[1], v[2]});
    } else if (keyword == "vessel") {
        // The rule the line breaks, not all of them: a vessel has many.
        takes = vesselFault(v);
        if (takes)
            return false;
        // Set again after vesselFault returned null: six good numbers followed by a word pass here
        // but fail in parse, which would otherwise report an unknown statement.
        takes = kVesselNumbers;
        // With six numbers the period and pulsatility are 0. A period of 1000 in the text is
        // passed on as 1.
        next.motion_.addVessel({v[0], v[1], v[2], v[3], v[4], v[5], n == 8 ? v[6] / 1000 : 0, n == 8 ? v[7] : 0});
    } else if (keyword == "wall") {
        takes = "6 valid numbers, x1 below x2 and the layer below the face";
        if (n != 6 || v[0] >= v[1] || v[2] < 0 || v[5] < 0)
            return false;
        next.motion_.addWall({v[0], v[1], v[2], v[3], v[4], v[5] / 1000});
    } else if (keyword == "inclusion") {
        takes = "4 valid numbers, a radius and a ratio above 0";
        if (n != 4 || v[2] <= 0 || v[3] <= 0)
            return false;
        next.motion_.addInclusion({v[0], v[1], v[2], v[3]});
    } else if (keyword == "compress") {
        takes = "1 valid number, a strain of 0 to 0.05";
        if (n != 1 || v[0] < 0 || v[0] > kMaxStrainPerFrame)
            return false;
        next.motion_.setStrainPerFrame(v[0]);
    } else {
        takes = nullptr;
        return false;
    }
    return true;
}

bool PciSimulatedPhantom::numbers(std::istringstream& words, std::vector<double>& out)
{
    double value = 0;
    while (words >> value) {
        if (!std::isfinite(value))
            return false;
        out.push_back(value);
    }
    // Reading "5 6" runs out at the end of the text, while "5 abc" stops before it and is refused.
    return words.eof();
}

std::string PciSimulatedPhantom::lineError(const std::string& source, int number, const std::string& line,
                                           const std::string& reason)
{
    // Files are read in binary, so a line may still end in a carriage return, which would only
    // clutter the message.
    std::string shown = line;
    while (!shown.empty() && (shown.back() == '\r' || shown.back() == ' ' || shown.back() == '\t'))
        shown.pop_back();
    return source + " line " + std::to_string(number) + ": " + reason + ": \"" + platform::printableBytes(shown) +
           "\"";
}

bool PciSimulatedPhantom::parse(const std::string& text, std::string& error, const std::string& source,
                                std::span<const PciSimulatedProbeGeometry> faces)
{
    // Work on a copy so that a return halfway changes nothing here. The seed is not reset below:
    // without a speckle line it stays that of the present phantom.
    PciSimulatedPhantom next(*this);
    next.points_.clear();
    next.cysts_.clear();
    next.motion_ = {};
    next.sound_ = 1540;
    next.speckleDensity_ = 0;
    next.speckleAmplitude_ = 0;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (platform::hasControlBytes(line)) {
            error = lineError(source, number, line, "not text");
            return false;
        }
        // Without a '#', find gives npos and the whole line is taken. Blank and comment lines are
        // skipped but still counted, so messages give the line's place in the text.
        const std::string statementText = line.substr(0, line.find('#'));
        std::istringstream words(statementText);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        std::vector<double> values;
        // A word that is not a number, or one beyond the doubles, stops the reading.
        const bool numeric = numbers(words, values);
        const char* takes = nullptr;
        // The statement runs first even when the numbers were bad, because it sets `takes` for the
        // message. Whatever it added to `next` is discarded on failure.
        if (statement(next, keyword, values, faces, takes) && numeric)
            continue;
        // Appended in turn: GCC 12 reads a literal + a temporary string as a
        // copy of an impossible length (-Wstringop-overflow).
        std::string why = takes ? "\"" : "unknown statement \"";
        why += platform::printableBytes(keyword);
        why += '"';
        if (takes)
            why.append(" takes ").append(takes);
        error = lineError(source, number, line, why);
        return false;
    }
    next.build();
    *this = std::move(next);
    return true;
}

bool PciSimulatedPhantom::still() const
{
    // A wall needs both a period and a displacement to move; a period of 0, which parse accepts,
    // means it stands still.
    const auto moving = [](const PciSimulatedMotion::Wall& w) { return w.period > 0 && w.displacement != 0; };
    return motion_.bloodCount() == 0 && motion_.strainPerFrame() == 0 &&
           std::none_of(motion_.walls().begin(), motion_.walls().end(), moving);
}

void PciSimulatedPhantom::build()
{
    scatterers_ = points_;
    const auto countIn = [this](double halfWidth, double depth) {
        // At density 2 the core's 8000 mm² gives 16000 draws and the field's 23750 mm² gives
        // 47500, leaving 31500 around it. Density 0 leaves the point targets alone.
        return static_cast<size_t>(2 * halfWidth * depth / 1e6 * speckleDensity_); // area in mm²
    };
    const size_t core = countIn(kCoreHalfWidth, kCoreDepth);
    const size_t around = countIn(kFieldHalfWidth, kFieldDepth) - core;
    std::mt19937 random(seed_);
    std::uniform_real_distribution<double> coreX(-kCoreHalfWidth, kCoreHalfWidth);
    std::uniform_real_distribution<double> coreZ(0.0, kCoreDepth);
    std::uniform_real_distribution<double> fieldX(-kFieldHalfWidth, kFieldHalfWidth);
    std::uniform_real_distribution<double> fieldZ(0.0, kFieldDepth);
    std::normal_distribution<double> amplitude(0.0, speckleAmplitude_ > 0 ? speckleAmplitude_ : 1.0);
    scatterers_.reserve(points_.size() + core + around);
    const PciSimulatedCystGrid cysts(cysts_);
    // A point inside a vessel or cyst is dropped, not redrawn, so adding a cyst leaves the rest of
    // the speckle as it was for the same seed.
    const auto keep = [&](const Point& p) {
        if (!motion_.inVessel(p.x, p.z) && !cysts.inside(p.x, p.z))
            scatterers_.push_back(p);
    };
    // Braces evaluate x, z and amplitude from left to right; as arguments of an ordinary call
    // their order would be open, and the same seed could give another picture.
    for (size_t k = 0; k < core; ++k)
        keep(Point{coreX(random), coreZ(random), amplitude(random)});
    // The rest of the field at the same density: draws over the whole field
    // that fall in the core are left out.
    for (size_t k = 0; k < around;) {
        const Point p{fieldX(random), fieldZ(random), amplitude(random)};
        if (std::abs(p.x) < kCoreHalfWidth && p.z < kCoreDepth)
            continue;
        keep(p);
        // Counts the draws outside the core, including those that `keep` drops; counting only kept
        // ones would crowd the tissue around vessels and cysts.
        ++k;
    }
    // Stable, so scatterers of equal x keep their order, point targets ahead of speckle.
    std::stable_sort(scatterers_.begin(), scatterers_.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    // Blood is drawn apart from the tissue, which `keep` left out of the vessels. With speckle 1 2
    // 300 it gets density 4 and amplitude of about 53.
    motion_.fillVessels(seed_, kBloodDensity * speckleDensity_, kBloodAmplitude * speckleAmplitude_);
}

} // namespace simulators
