/*
 * Turns the text of a board file into a board configuration and a phantom. Loading reads the file
 * into a string and hands it to the parser, which takes one statement per line: board keywords go
 * into a copy of the configuration, and other lines are gathered for the phantom's own parser, run
 * once at the end. Both results replace the held ones only when the whole text is accepted, so a
 * failed load leaves the earlier state. Successive loads build on each other, since each starts
 * from what is held.
 */
#include "simulators/PciSimulatedBoardFile.h"

#include "platform/PrintableText.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <type_traits>
#include <vector>

namespace simulators {

namespace {

// NaN fails the comparisons and infinities fall outside finite bounds, so a value that passes can
// be cast to an integer type that holds the range.
bool wholeNumber(double value, double low, double high)
{
    return value >= low && value <= high && value == std::floor(value);
}

// Exactly `count` whole numbers, each in [low, high].
bool wholeNumbers(const std::vector<double>& values, size_t count, double low, double high)
{
    return values.size() == count &&
           std::all_of(values.begin(), values.end(), [&](double v) { return wholeNumber(v, low, high); });
}

} // namespace

PciSimulatedBoardFile::PciSimulatedBoardFile(PciSimulatedBoardConfig start) : config_(start) {}

bool PciSimulatedBoardFile::load(const std::filesystem::path& file, std::string& error)
{
    std::string text;
    return PciSimulatedPhantom::readText(file, text, error, "board file") &&
           parse(text, error, "Board file " + file.string());
}

bool PciSimulatedBoardFile::parse(const std::string& text, std::string& error, const std::string& source)
{
    // Settings the text doesn't mention keep their present values; a repeated statement overrides
    // the earlier one.
    PciSimulatedBoardConfig next = config_;
    const PciSimulatedBoardConfig builtIn;
    // The phantom's statements keep their line numbers; the board's own
    // lines are left blank for it.
    std::string phantomText;
    bool phantomGiven = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (platform::hasControlBytes(line)) {
            error = PciSimulatedPhantom::lineError(source, number, line, "not text");
            return false;
        }
        // Without a '#', find gives npos and substr keeps the whole line.
        const std::string statement = line.substr(0, line.find('#'));
        std::istringstream words(statement);
        std::string keyword;
        words >> keyword;
        std::vector<double> v;
        bool read = PciSimulatedPhantom::numbers(words, v);
        const char* takes = "";
        // A statement of one whole number in [low, high].
        const auto single = [&](auto& field, double low, double high) {
            // The range is checked before the cast, so the field is untouched on a bad value.
            read = read && wholeNumbers(v, 1, low, high);
            if (read)
                field = static_cast<std::remove_reference_t<decltype(field)>>(v[0]);
        };
        if (keyword == "generation") {
            takes = "a whole number from 1 to 4";
            single(next.generation, 1, 4);
        } else if (keyword == "pci") {
            takes = "a whole number from 1 to 255";
            single(next.pciVersion, 1, 255);
        } else if (keyword == "module") {
            takes = "a whole number from 0 to 255";
            single(next.moduleVersion, 0, 255);
        } else if (keyword == "autorun") {
            takes = "0 or 1";
            single(next.autoRun, 0, 1);
        } else if (keyword == "firmware") {
            takes = "an id from 0 to 15 and a byte from 0 to 255";
            // The shared limit of 255 suits the byte; the id is then narrowed to 15, read only
            // once two values are known to exist.
            read = read && wholeNumbers(v, 2, 0, 255) && v[0] <= 15;
            if (read) {
                next.rxFirmwareId = static_cast<uint32_t>(v[0]);
                next.rxConfiguration = static_cast<uint32_t>(v[1]);
            }
        } else if (keyword == "connector") {
            takes = "a connector from 0 to 2, a code from 0 to 31 and optionally 1 to 256 elements, "
                    "a pitch above 0 up to 10000 and a radius from 0 to 1000000";
            // The size test comes first because the later terms index up to v[4].
            read = read && (v.size() == 2 || v.size() == 5) && wholeNumber(v[0], 0, 2) &&
                   wholeNumber(v[1], 0, 31) &&
                   (v.size() == 2 ||
                    (wholeNumber(v[2], 1, 256) && v[3] > 0 && v[3] <= 10000 && v[4] >= 0 && v[4] <= 1e6));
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
            // Blank and comment-only lines have no keyword and don't count as phantom statements.
            phantomGiven = phantomGiven || !keyword.empty();
            phantomText += line;
        }
        phantomText += '\n';
        if (!read) {
            error = PciSimulatedPhantom::lineError(source, number, line,
                                                   "\"" + keyword + "\" takes " + takes);
            return false;
        }
    }
    PciSimulatedPhantom phantom = phantom_;
    // Parsed after the loop, so connector lines below the phantom's statements still supply their
    // geometries.
    if (phantomGiven && !phantom.parse(phantomText, error, source, next.geometries))
        return false;
    config_ = next;
    phantom_ = phantom;
    return true;
}

} // namespace simulators
