/*
 * Checks how the "Dual Control" strategy copies settings between four panels when the live panel
 * changes. Start loads a variable for every setting, binds them and creates the strategy, which
 * may already copy at that moment. Seeded values encode panel and position, so ExpectCopied can
 * tell from a value which panel it came from. Tests then change "live" or "freeze" through the
 * rig, which returns the names of the variables written in response, and call Reseed where earlier
 * copies would blur the picture.
 */
#include "CollectionRig.h"

#include <algorithm>

using namespace strategy_test;

namespace {

// The settings of each panel by position, with the shared variable behind
// each (the name with its blanks and colons dropped).
const std::vector<std::vector<std::string>> kPanels = {
    {"Depth", "Flip", "Sector", "Zoom", "Zoom Offset", "Color Prp", "Color Rect", "Brilvo Side"},
    {"Dual: Depth", "Dual: Flip", "Dual: Sector", "Dual: Zoom", "Dual: Zoom Offset", "Dual: Color ColPrp",
     "Dual: Color Rect", "Dual: Brilvo Side"},
    {"Quad1: Depth", "Quad1: Flip", "Quad1: Sector", "Quad1: Zoom", "Quad1: Zoom Offset"},
    {"Quad2: Depth", "Quad2: Flip", "Quad2: Sector", "Quad2: Zoom", "Quad2: Zoom Offset"},
};
// Type, binding prefix and seeded value all follow from the position alone, so a setting must
// stand at the same position in every panel that has it. Positions 0 to 4 exist in all four
// panels, 5 to 7 only in the first two.
constexpr size_t kOffset = 4;
constexpr size_t kRect = 6;

std::string Shared(const std::string& name)
{
    // "Dual: Color ColPrp" becomes "DualColorColPrp".
    std::string id;
    std::copy_if(name.begin(), name.end(), std::back_inserter(id), [](char c) { return c != ' ' && c != ':'; });
    return id;
}

std::string Kind(size_t position)
{
    return position == kOffset ? "point" : position == kRect ? "rectangle" : "integer";
}

// Each setting of panel p at position i holds a value of its own: 100 p + i,
// the point (p, i) or the rectangle with all four sides p.
std::string Value(size_t panel, size_t position)
{
    // Panel 2, position 3 gives "203", and its offset at position 4 gives "[P] 2, 4". Reseed and
    // Holds spell out the same rule in typed form, so the three must change together.
    const std::string p = std::to_string(panel);
    if (position == kOffset)
        return "[P] " + p + ", " + std::to_string(position);
    if (position == kRect)
        return "[R] " + p + ", " + p + ", " + p + ", " + p;
    return std::to_string(100 * panel + position);
}

class PanelCopy : public ::testing::Test {
protected:
    // Binds "Live", "Freeze" and every setting but those left out.
    void Start(int live, int freeze, const std::set<std::string>& unbound = {})
    {
        std::vector<StrategyFolders::Var> variables{{"live", "integer", std::to_string(live)},
                                                    {"freeze", "integer", std::to_string(freeze)}};
        std::vector<std::pair<std::string, std::string>> aliases;
        for (const char* name : {"Live", "Freeze"})
            if (!unbound.count(name))
                aliases.emplace_back(name, name == std::string("Live") ? "live" : "freeze");
        for (size_t panel = 0; panel < kPanels.size(); ++panel) {
            for (size_t i = 0; i < kPanels[panel].size(); ++i) {
                const std::string& name = kPanels[panel][i];
                variables.push_back({Shared(name), Kind(i), Value(panel, i)});
                // Skipped only after the variable was added: an unbound setting still has a
                // variable to read, it just has no binding.
                if (unbound.count(name))
                    continue;
                // The prefix names the type of the bound variable; integers go without one.
                const std::string mark = i == kOffset ? "p:" : i == kRect ? "r:" : "";
                aliases.emplace_back(name, mark + Shared(name));
            }
        }
        folders.LoadVariables(variables);
        // Comes after the values are loaded, because creating the strategy runs the first copy
        // from them.
        rig = std::make_unique<CollectionRig>(folders, std::vector<std::string>{Entry("Dual Control", "dual", aliases)});
    }
    // Gives every setting its own value again, as loading a layout would.
    void Reseed()
    {
        // Writes straight to the folders and not through the rig, so it is no change the test asks
        // the strategy to answer.
        for (size_t panel = 0; panel < kPanels.size(); ++panel) {
            for (size_t i = 0; i < kPanels[panel].size(); ++i) {
                const std::string id = Shared(kPanels[panel][i]);
                const int p = static_cast<int>(panel);
                if (i == kOffset)
                    folders.Set<UPoint>(id.c_str(), UPoint(p, static_cast<int>(i)));
                else if (i == kRect)
                    folders.Set<URect>(id.c_str(), URect(p, p, p, p));
                else
                    folders.Set<int>(id.c_str(), static_cast<int>(100 * panel + i));
            }
        }
    }
    // Whether the setting at position i of panel holds the seeded value of
    // panel source.
    bool Holds(size_t panel, size_t i, size_t source) const
    {
        // The variable is chosen by panel, the expected value by source: Holds(1, 1, 0) asks
        // whether "DualFlip" is 1, where its own seed would be 101.
        const std::string id = Shared(kPanels[panel][i]);
        const int p = static_cast<int>(source);
        if (i == kOffset)
            return folders.Get<UPoint>(id.c_str()) == UPoint(p, static_cast<int>(i));
        if (i == kRect)
            return folders.Get<URect>(id.c_str()) == URect(p, p, p, p);
        return folders.Int(id.c_str()) == static_cast<int>(100 * source + i);
    }
    // Whether panel to holds panel from's values at its first n positions
    // and its own after them.
    void ExpectCopied(size_t from, size_t to, size_t n) const
    {
        // Runs over the whole target panel, so a copy that goes past position n is caught as well.
        // Between a panel of eight and one of five, n is 5.
        for (size_t i = 0; i < kPanels[to].size(); ++i)
            EXPECT_TRUE(Holds(to, i, i < n ? from : to)) << kPanels[to][i];
    }
    // With n at 0 every position is compared with the panel's own seed.
    void ExpectUntouched(size_t panel) const { ExpectCopied(panel, panel, 0); }

    StrategyFolders folders;
    std::unique_ptr<CollectionRig> rig;
};

TEST_F(PanelCopy, TheLivePanelSpreadsToTheOthersWhenItStarts)
{
    // Panels 0 and 1 share all eight settings; the other two take just the first five.
    Start(1, 0);
    ExpectCopied(1, 0, 8);
    ExpectUntouched(1);
    ExpectCopied(1, 2, 5);
    ExpectCopied(1, 3, 5);
}

TEST_F(PanelCopy, TheNewLivePanelTakesTheSettingsBothPanelsHave)
{
    Start(0, 0);
    // Creation has already spread panel 0 over the rest, so without new seeds a later copy could
    // not be told from that one.
    Reseed();
    std::set<std::string> written = rig->Change("live", 2);
    ExpectCopied(0, 2, 5);
    ExpectUntouched(0);
    ExpectUntouched(1);
    ExpectUntouched(3);
    // The five settings of the new live panel; "live" itself is not counted.
    EXPECT_EQ(written.size(), 5u);

    Reseed();
    written = rig->Change("live", 1);
    // The source is panel 2, live until now, and not panel 0. It has no colour or "Brilvo Side"
    // settings, so those three keep their values in panel 1.
    ExpectCopied(2, 1, 5);
    ExpectUntouched(2);
    EXPECT_EQ(written.count("DualColorColPrp") + written.count("DualColorRect") + written.count("DualBrilvoSide"), 0u);

    Reseed();
    EXPECT_TRUE(rig->Change("Depth", 7).empty()) << "Live unchanged";
    // Starts at 1 because the change above left 7 in panel 0's own depth.
    for (size_t panel = 1; panel < kPanels.size(); ++panel)
        ExpectUntouched(panel);
}

TEST_F(PanelCopy, AMoveWhileFrozenIsNeverCopied)
{
    Start(0, 1);
    ExpectUntouched(1);
    EXPECT_TRUE(rig->Change("live", 3).empty());
    // Unfreezing does not make up for the move to panel 3 that was skipped.
    EXPECT_TRUE(rig->Change("freeze", 0).empty());
    ExpectUntouched(3);
}

TEST_F(PanelCopy, WithoutLiveTheLivePanelIsUnknown)
{
    Start(1, 0, {"Live"});
    for (size_t panel = 0; panel < kPanels.size(); ++panel)
        ExpectUntouched(panel);
}

TEST_F(PanelCopy, WithoutFreezeTheLayoutCountsAsFrozen)
{
    Start(1, 0, {"Freeze"});
    EXPECT_TRUE(rig->Change("live", 2).empty());
    for (size_t panel = 0; panel < kPanels.size(); ++panel)
        ExpectUntouched(panel);
}

TEST_F(PanelCopy, UnreadableSourcesAreCopiedAsTheirDefaults)
{
    // Panel 0 is live and three of its settings are unbound, so they read as defaults: -1 for the
    // depth and zeros for the point and rectangle. The seeds in panel 1 were 100, (1, 4) and sides
    // of 1, so the expected values can only come from a copy.
    Start(0, 0, {"Depth", "Zoom Offset", "Color Rect"});
    EXPECT_EQ(folders.Int("DualDepth"), -1);
    EXPECT_EQ(folders.Get<UPoint>("DualZoomOffset"), UPoint(0, 0));
    EXPECT_EQ(folders.Get<URect>("DualColorRect"), URect(0, 0, 0, 0));
    EXPECT_EQ(folders.Int("Quad2Depth"), -1);
    // "Flip" is still bound and is copied as usual.
    EXPECT_TRUE(Holds(1, 1, 0));
}

} // namespace
