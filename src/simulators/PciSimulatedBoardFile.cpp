#include "simulators/PciSimulatedBoardFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <vector>

namespace simulators {

namespace {

// The numbers after the keyword; false if anything else follows.
bool numbers(std::istringstream& words, std::vector<double>& out)
{
    double value = 0;
    while (words >> value)
        out.push_back(value);
    return words.eof();
}

bool integer(double value, double low, double high)
{
    return value >= low && value <= high && value == std::floor(value);
}

// Exactly `count` whole numbers, each in [low, high].
bool integers(const std::vector<double>& values, size_t count, double low, double high)
{
    return values.size() == count &&
           std::all_of(values.begin(), values.end(), [&](double v) { return integer(v, low, high); });
}

} // namespace

PciSimulatedBoardFile::PciSimulatedBoardFile(PciSimulatedBoardConfig start) : config_(start) {}

bool PciSimulatedBoardFile::load(const std::filesystem::path& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "Cannot read board file " + file.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), error, "Board file " + file.string());
}

bool PciSimulatedBoardFile::parse(const std::string& text, std::string& error, const std::string& source)
{
    PciSimulatedBoardConfig next = config_;
    const PciSimulatedBoardConfig builtIn;
    // The phantom's statements keep their line numbers; the board's own
    // lines are left blank for it.
    std::string phantomText;
    bool phantomGiven = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string statement = line.substr(0, line.find('#'));
        std::istringstream words(statement);
        std::string keyword;
        words >> keyword;
        std::vector<double> v;
        bool read = numbers(words, v);
        // A statement of one whole number in [low, high].
        const auto single = [&](auto& field, double low, double high) {
            read = read && integers(v, 1, low, high);
            if (read)
                field = static_cast<std::remove_reference_t<decltype(field)>>(v[0]);
        };
        if (keyword == "generation") {
            single(next.generation, 1, 4);
        } else if (keyword == "pci") {
            single(next.pciVersion, 1, 255);
        } else if (keyword == "module") {
            single(next.moduleVersion, 0, 255);
        } else if (keyword == "autorun") {
            single(next.autoRun, 0, 1);
        } else if (keyword == "firmware") {
            read = read && integers(v, 2, 0, 255) && v[0] <= 15;
            if (read) {
                next.rxFirmwareId = static_cast<uint32_t>(v[0]);
                next.rxConfiguration = static_cast<uint32_t>(v[1]);
            }
        } else if (keyword == "connector") {
            read = read && (v.size() == 2 || v.size() == 5) && integer(v[0], 0, 2) && integer(v[1], 0, 31) &&
                   (v.size() == 2 || (integer(v[2], 1, 256) && v[3] > 0 && v[3] <= 10000 && v[4] >= 0 && v[4] <= 1e6));
            if (read) {
                const auto connector = static_cast<size_t>(v[0]);
                const auto code = static_cast<int32_t>(v[1]);
                next.probeCodes[connector] = code;
                if (v.size() == 5)
                    next.geometries[connector] = {static_cast<int>(v[2]), v[3], v[4]};
                else if (code >= 1 && code <= 3)
                    next.geometries[connector] = builtIn.geometries[static_cast<size_t>(code - 1)];
            }
        } else {
            // The phantom's own statements, checked by the phantom.
            read = true;
            phantomGiven = phantomGiven || !keyword.empty();
            phantomText += line;
        }
        phantomText += '\n';
        if (!read) {
            error = source + " line " + std::to_string(number) + ": \"" + keyword + "\" has a missing or invalid value";
            return false;
        }
    }
    PciSimulatedPhantom phantom = phantom_;
    if (phantomGiven && !phantom.parse(phantomText, error, source))
        return false;
    config_ = next;
    phantom_ = phantom;
    return true;
}

} // namespace simulators
