#include "simulators/PciSimulatedPhantom.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace simulators {

namespace {

constexpr const char* kDefault = R"(# Points every 10 mm down the axis, a row at 30 mm, two cysts in speckle.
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
)";

} // namespace

PciSimulatedPhantom::PciSimulatedPhantom()
{
    std::string error;
    parse(kDefault, error);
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

bool PciSimulatedPhantom::parse(const std::string& text, std::string& error, const std::string& source)
{
    PciSimulatedPhantom next(*this);
    next.points_.clear();
    next.cysts_.clear();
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
        const auto fail = [&](const std::string& why) {
            error = source + " line " + std::to_string(number) + ": " + why;
            return false;
        };
        double a = 0, b = 0, c = 0;
        bool read = false;
        size_t wanted = 0;
        if (keyword == "sound") {
            wanted = 1;
            read = static_cast<bool>(words >> a) && a > 0;
            next.sound_ = a;
        } else if (keyword == "speckle") {
            wanted = 3;
            read = static_cast<bool>(words >> a >> b >> c) && a >= 0 && a <= 4294967295.0 && b >= 0 && b <= 100;
            next.seed_ = static_cast<uint32_t>(a);
            next.speckleDensity_ = b;
            next.speckleAmplitude_ = c;
        } else if (keyword == "point") {
            wanted = 3;
            read = static_cast<bool>(words >> a >> b >> c);
            next.points_.push_back({a, b, c});
        } else if (keyword == "cyst") {
            wanted = 3;
            read = static_cast<bool>(words >> a >> b >> c) && c > 0;
            next.cysts_.push_back({a, b, c});
        } else {
            return fail("unknown statement \"" + keyword + "\"");
        }
        std::string extra;
        if (!read || words >> extra)
            return fail("\"" + keyword + "\" takes " + std::to_string(wanted) + " valid numbers");
    }
    next.build();
    *this = std::move(next);
    return true;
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
    for (size_t k = 0; k < count; ++k) {
        const Point p{x(random), z(random), amplitude(random)};
        bool inside = false;
        for (const Cyst& cyst : cysts_)
            inside = inside || (p.x - cyst.x) * (p.x - cyst.x) + (p.z - cyst.z) * (p.z - cyst.z) < cyst.radius * cyst.radius;
        if (!inside)
            scatterers_.push_back(p);
    }
    std::stable_sort(scatterers_.begin(), scatterers_.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
}

} // namespace simulators
