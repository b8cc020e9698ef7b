#include "ZoneFixture.h"

#include "TestData.h"
#include "Zones/CAcousticIndexCalculator.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// Power 3 gives the screen power 24, Focus Depth 30000 the focus 3, the
// frequencies 5, 4 and 2.5 MHz, the gate (4000 × 0.5 + 20000) / 10000 = 2.2,
// PRP 250 a rate of 4.
std::string acousticInputs(const std::string& skip = "")
{
    const std::pair<const char*, int> values[] = {
        {"Power", 3},           {"Focus Depth", 30000}, {"Frequency (B)", 5000000}, {"Frequency (Color)", 4000000},
        {"PW Tx Freq", 2500000}, {"Gate Start", 20000}, {"Gate Size", 4000},       {"FPS", 20},
        {"PRP", 250}};
    std::string out;
    for (const auto& [id, value] : values) {
        if (skip != id)
            out += "<variable id=\"" + std::string(id) + "\" type=\"integer\" value=\"" + std::to_string(value) +
                   "\"/>\n";
    }
    return out;
}

// Untouched outputs keep this value.
constexpr double kUnset = 77;

struct Indices {
    double mi = kUnset, tis = kUnset, tib = kUnset, tic = kUnset;
};

class AcousticIndexTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        useTable(true);
    }
    // The Settings folder, with the fixture's acoustic.xml or without one.
    void useTable(bool present)
    {
        const std::filesystem::path settings = folder.path() / (present ? "settings" : "empty");
        std::filesystem::create_directories(settings);
        if (present)
            std::filesystem::copy_file(kvztest::dataFolder() / "zones" / "acoustic.xml", settings / "acoustic.xml",
                                       std::filesystem::copy_options::overwrite_existing);
        kvzPath::setPath(kvzPath::Settings, settings.wstring());
    }
    // A reader over the nine inputs (one left out when named).
    CZone* reader(const std::string& skip = "")
    {
        entries.clear();
        zones.clear();
        load(zoneEntry(R"(id="a" name="Inputs" type="Text" container="0")", standardVariables() + acousticInputs(skip)));
        return plain(0);
    }
    Indices find(int probe, int mode, CZone* from = nullptr)
    {
        Indices out;
        CAcousticIndexCalculator().FindModeIndices(from ? *from : *reader(), probe, imagingMode(mode), out.mi, out.tis,
                                                   out.tib, out.tic);
        return out;
    }
};

void expectIndices(const Indices& got, const Indices& expected, const std::string& what)
{
    EXPECT_NEAR(got.mi, expected.mi, 1e-9) << what << " MI";
    EXPECT_NEAR(got.tis, expected.tis, 1e-9) << what << " TIS";
    EXPECT_NEAR(got.tib, expected.tib, 1e-9) << what << " TIB";
    EXPECT_NEAR(got.tic, expected.tic, 1e-9) << what << " TIC";
}

} // namespace

TEST_F(AcousticIndexTest, EachModeFamilyCombinesItsFactors)
{
    // B: MI = (f_freq 0.8 + f_focus 0.1 × 3 + 0.5 + f_power 0.01 × 24 + 0.9) × 1.2 / 3 = 2.74 × 0.4 = 1.096;
    //    TIS = 0.5 × (0.02 × 24 + 0.2) = 0.34.
    const Indices b{1.096, 0.34, kUnset, kUnset};
    // Colour: MI = 1.0 × 0.6 (focus ignored); TIS = (0.1 × 4 + 0.5 + 1 + 0.01 × 20 + 0.3) × 0.8 × 0.25 = 0.48;
    //    TIC = 4 × 0.2 × 0.25 = 0.2; its TIB element is not read.
    const Indices colour{0.6, 0.48, kUnset, 0.2};
    // Pulsed wave: MI = 1.5 × 0.4 (focus and frequency factors ignored);
    //    TIS = (1 + 0.5 × 2.2 + 0.5 + 0.1 × 4 + 0.2) × 0.9 × 0.25 = 3.2 × 0.225 = 0.72; TIB = 4 × 1.2 × 0.25;
    //    no TIC element.
    const Indices pw{0.6, 0.72, 1.2, -1};
    struct Case {
        int mode;
        Indices expected;
    };
    const Case cases[] = {
        {0, b},
        // M: (1 + 1 + 1) × 0.9 / 3, 0.3, and TIC 0.4 with no range holding screen power 24.
        {1, {0.9, 0.3, kUnset, 0.4}},
        {2, colour}, {9, colour}, {12, colour}, {15, colour},
        {3, pw}, {19, pw},
        // Triplex: the larger of colour (0.6, 0.48, -, 0.2) and Doppler (0.6, 0.72, 1.2, -1).
        {4, {0.6, 0.72, 1.2, 0.2}},
        // Continuous wave, also for Triplex CW: no max, so -1 × 0.5.
        {11, {-0.5, -1, -1, -1}}, {14, {-0.5, -1, -1, -1}},
        // Biplane, Fibro and 27 compute nothing.
        {20, {}}, {21, {}}, {27, {}},
    };
    for (const Case& c : cases)
        expectIndices(find(7, c.mode), c.expected, "mode " + std::to_string(c.mode));
    for (const int mode : {5, 6, 7, 8, 10, 13, 16, 17, 18, 22, 23, 24, 25, 26})
        expectIndices(find(7, mode), b, "mode " + std::to_string(mode) + " on the B table");

    // A direct calculation reads the mode's own table, which the file lacks.
    Indices direct;
    CAcousticIndexCalculator().CalculateModeIndices(*reader(), 7, imagingMode(15), direct.mi, direct.tis, direct.tib,
                                                    direct.tic);
    expectIndices(direct, {-1, -1, kUnset, -1}, "Color M table");

    // Triplex without colour entries: the Doppler values stand.
    expectIndices(find(8, 4), {0.7, -1, -1, -1}, "probe 8 Triplex");
    // An unknown probe.
    expectIndices(find(99, 0), {-1, -1, kUnset, kUnset}, "probe 99");
}

TEST_F(AcousticIndexTest, RangesAreInclusiveTheFirstWinsAndPowerBoundsAreNegated)
{
    struct Case {
        const char* what;
        const char* variable;
        int value;
        double mi, tis;
    };
    const Case cases[] = {
        // Power 15: screen power 0, in the first range (0 to 6): MI (0.8 + 0.8 + 1.0) × 0.4; TIS 0.5 × 0.2.
        {"screen power 0", "Power", 15, 1.04, 0.1},
        // Power 0: screen power 30, in the second range: (0.8 + 0.8 + 0.01 × 30 + 0.9) × 0.4; TIS 0.5 × 0.8.
        {"screen power 30", "Power", 0, 1.12, 0.4},
        // Power 12: screen power 6 lies in both ranges; the first gives 1.0. TIS 0.5 × (0.12 + 0.2).
        {"screen power 6", "Power", 12, 1.04, 0.16},
        // Power 20: screen power -10, in no MI range (factor 1); the TIS range -10 to 0 gives 0.
        {"screen power -10", "Power", 20, 1.04, 0},
        // Focus 10 is the focus range's upper bound: 0.1 × 10 + 0.5 = 1.5.
        {"focus 10", "Focus Depth", 100000, (0.8 + 1.5 + 1.14) * 0.4, 0.34},
        // Just past it: factor 1.
        {"focus past 10", "Focus Depth", 100001, (0.8 + 1 + 1.14) * 0.4, 0.34},
    };
    for (const Case& c : cases) {
        CZone* inputs = reader();
        setInt(0, c.variable, c.value);
        const Indices got = find(7, 0, inputs);
        EXPECT_NEAR(got.mi, c.mi, 1e-9) << c.what;
        EXPECT_NEAR(got.tis, c.tis, 1e-9) << c.what;
    }
}

TEST_F(AcousticIndexTest, UnreadableAndZeroInputs)
{
    // PRP 0: an infinite rate, in no range: TIS = (1 + 1.1 + 0.5 + 1) × 0.225 = 0.81.
    CZone* inputs = reader();
    setInt(0, "PRP", 0);
    EXPECT_NEAR(find(7, 3, inputs).tis, 0.81, 1e-9);
    // No PRP: a rate of -1000, in no range either.
    EXPECT_NEAR(find(7, 3, reader("PRP")).tis, 0.81, 1e-9);
    // No Gate Start: gate (2000 - 1) / 10000, factor 0.5 × 0.1999:
    // (1 + 0.09995 + 0.5 + 0.6) × 0.225.
    EXPECT_NEAR(find(7, 3, reader("Gate Start")).tis, 2.19995 * 0.225, 1e-9);
}

TEST_F(AcousticIndexTest, WithoutTheTableEveryComputedIndexIsUnavailable)
{
    useTable(false);
    expectIndices(find(7, 0), {-1, -1, kUnset, kUnset}, "B");
    expectIndices(find(7, 4), {-1, -1, -1, -1}, "Triplex");
}
