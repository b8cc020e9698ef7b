#include "simulators/PciSimulatedPhantom.h"

#include "simulators/PciSimulatedCystGrid.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace simulators {

namespace {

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

} // namespace

PciSimulatedPhantom::PciSimulatedPhantom()
{
    std::string error;
    parse(kDefault, error);
}

const char* PciSimulatedPhantom::builtInText()
{
    return kDefault;
}

bool PciSimulatedPhantom::load(const std::filesystem::path& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "Cannot read phantom " + file.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

bool PciSimulatedPhantom::statement(PciSimulatedPhantom& next, const std::string& keyword,
                                    const std::vector<double>& v, const char*& takes)
{
    const size_t n = v.size();
    if (keyword == "sound") {
        takes = "1";
        if (n != 1 || v[0] <= 0)
            return false;
        next.sound_ = v[0];
    } else if (keyword == "speckle") {
        takes = "3";
        if (n != 3 || v[0] < 0 || v[0] > 4294967295.0 || v[1] < 0 || v[1] > 100)
            return false;
        next.seed_ = static_cast<uint32_t>(v[0]);
        next.speckleDensity_ = v[1];
        next.speckleAmplitude_ = v[2];
    } else if (keyword == "point") {
        takes = "3";
        if (n != 3)
            return false;
        next.points_.push_back({v[0], v[1], v[2]});
    } else if (keyword == "cyst") {
        takes = "3";
        if (n != 3 || v[2] <= 0)
            return false;
        next.cysts_.push_back({v[0], v[1], v[2]});
    } else if (keyword == "vessel") {
        takes = "6 or 8";
        if ((n != 6 && n != 8) || (v[0] == v[2] && v[1] == v[3]) || v[4] <= 0 ||
            (n == 8 && (v[6] <= 0 || v[7] < 0 || v[7] > 1)))
            return false;
        next.motion_.addVessel({v[0], v[1], v[2], v[3], v[4], v[5], n == 8 ? v[6] / 1000 : 0, n == 8 ? v[7] : 0});
    } else if (keyword == "wall") {
        takes = "6";
        if (n != 6 || v[0] >= v[1] || v[5] < 0)
            return false;
        next.motion_.addWall({v[0], v[1], v[2], v[3], v[4], v[5] / 1000});
    } else if (keyword == "inclusion") {
        takes = "4";
        if (n != 4 || v[2] <= 0 || v[3] <= 0)
            return false;
        next.motion_.addInclusion({v[0], v[1], v[2], v[3]});
    } else if (keyword == "compress") {
        takes = "1";
        if (n != 1 || v[0] < 0 || v[0] > kMaxStrainPerFrame)
            return false;
        next.motion_.setStrainPerFrame(v[0]);
    } else {
        takes = nullptr;
        return false;
    }
    return true;
}

bool PciSimulatedPhantom::parse(const std::string& text, std::string& error, const std::string& source)
{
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
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        std::vector<double> values;
        double value = 0;
        while (words >> value)
            values.push_back(value);
        // A word that is not a number stops the reading short of the end.
        const bool numeric = words.eof();
        const char* takes = nullptr;
        if (statement(next, keyword, values, takes) && numeric)
            continue;
        error = source + " line " + std::to_string(number) + ": " +
                (takes ? "\"" + keyword + "\" takes " + takes + " valid numbers"
                       : "unknown statement \"" + keyword + "\"");
        return false;
    }
    next.build();
    *this = std::move(next);
    return true;
}

bool PciSimulatedPhantom::still() const
{
    const auto moving = [](const PciSimulatedMotion::Wall& w) { return w.period > 0 && w.displacement != 0; };
    return motion_.bloodCount() == 0 && motion_.strainPerFrame() == 0 &&
           std::none_of(motion_.walls().begin(), motion_.walls().end(), moving);
}

void PciSimulatedPhantom::build()
{
    scatterers_ = points_;
    const double area = 2 * kFieldHalfWidth * kFieldDepth / 1e6; // mm²
    const auto count = static_cast<size_t>(area * speckleDensity_);
    std::mt19937 random(seed_);
    std::uniform_real_distribution<double> x(-kFieldHalfWidth, kFieldHalfWidth);
    std::uniform_real_distribution<double> z(0.0, kFieldDepth);
    std::normal_distribution<double> amplitude(0.0, speckleAmplitude_ > 0 ? speckleAmplitude_ : 1.0);
    scatterers_.reserve(points_.size() + count);
    const PciSimulatedCystGrid cysts(cysts_);
    for (size_t k = 0; k < count; ++k) {
        const Point p{x(random), z(random), amplitude(random)};
        if (!motion_.inVessel(p.x, p.z) && !cysts.inside(p.x, p.z))
            scatterers_.push_back(p);
    }
    std::stable_sort(scatterers_.begin(), scatterers_.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    motion_.fillVessels(seed_, kBloodDensity * speckleDensity_, kBloodAmplitude * speckleAmplitude_);
}

} // namespace simulators
