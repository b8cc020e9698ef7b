/*
 * Pins the static tables of CProActionCollection, which translate action types, action ids,
 * imaging modes and a few small enums to text and back. Most tests look an entry up in both
 * directions and then probe just outside the table, where a missing text comes back as an empty
 * string and a missing number as -1. Ids, counts and spellings are written out here, so a row that
 * is added, moved or reworded shows up as a failure. The tables are shared static state; the last
 * test rebuilds them in place and expects the same contents.
 */
#include "actions/CProActionCollection.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

using C = CProActionCollection;

// Makes a null answer distinct from an empty one, and lets the tests compare texts rather than
// addresses. Building a std::wstring straight from a null pointer would be undefined.
std::wstring Name(const wchar_t* text)
{
    return text ? std::wstring(text) : L"<null>";
}

// Dereferences the list without a check, so the type must have a table; for type 9 GetSA() returns
// null. The match is case-sensitive, which keeps "Mpr " and "MPR " apart.
int CountWithPrefix(ActionType type, const std::wstring& prefix)
{
    int count = 0;
    for (const wchar_t* name : *C::GetSA(type))
        if (std::wstring(name).starts_with(prefix))
            ++count;
    return count;
}

// One expected pairing of a type, an id and its text, used for lookups in either direction.
struct Spot {
    int type;
    int id;
    const wchar_t* name;
};

} // namespace

TEST(ActionVocabularyTest, EveryTableHasItsSizeAndRoundTrips)
{
    // Indexed by type number, so type 0 has 152 rows and type 8 has 36.
    const int counts[] = {152, 398, 200, 32, 20, 8, 4, 7, 36};
    for (int type = 0; type < 9; ++type) {
        const auto t = ActionType(type);
        const auto* names = C::GetSA(t);
        // Stops the test here, since the lines below dereference the list.
        ASSERT_NE(names, nullptr) << "type " << type;
        EXPECT_EQ(names->size(), static_cast<size_t>(counts[type])) << "type " << type;
        for (int id = 0; id < counts[type]; ++id) {
            const wchar_t* name = C::MapAction(t, id);
            // An empty name would look just like the answer for an id past the end, so the round
            // trip below would prove nothing.
            ASSERT_NE(std::wcslen(name), 0u) << "type " << type << " id " << id;
            // Also proves that the names within a type are unique: if two ids shared a text, the
            // lookup could return only one of them and the other id would fail.
            EXPECT_EQ(C::MapAction(t, name), id) << "type " << type << " id " << id;
        }
        // The terminating row is not a member.
        EXPECT_EQ(Name(C::MapAction(t, counts[type])), L"") << "type " << type;
        // The empty text is what a missing id yields, so it must not lead back to the terminating
        // row, for instance to 152 in type 0.
        EXPECT_EQ(C::MapAction(t, L""), -1) << "type " << type;
        // Name order: code unit by code unit.
        for (size_t i = 1; i < names->size(); ++i)
            EXPECT_LT(std::wcscmp((*names)[i - 1], (*names)[i]), 0) << "type " << type << " at " << i;
    }
}

TEST(ActionVocabularyTest, SpotNamesKeepTheirExactTexts)
{
    // Includes the last id of each of the nine tables, such as 151, 397 and 199, so a row lost or
    // inserted earlier in a table shifts at least one of these. Spelling and spacing are part of
    // the lookup key, like the double space in "Image Steer  Dec", and must stay as they are.
    const Spot spots[] = {
        {0, 0, L"System Menu"},
        {0, 1, L"Mode: Elasto"},
        {0, 6, L"Capture: Image (No Print)"},
        {0, 15, L"Normal mode"},
        {0, 31, L"Dual Cmp"},
        {0, 65, L"Report Exit"},
        {0, 90, L"Custom Print Button"},
        {0, 144, L"GPS Tagged Volume Capture"},
        {0, 151, L"Show Keyboard on Quarro Console"},
        {1, 14, L"Image Steer  Dec"},
        {1, 39, L"Cine Intialize"},
        {1, 236, L"Quality Dec"},
        {1, 237, L"Quality Inc"},
        {1, 283, L"Cine Increase Start Marker (Toggled)"},
        {1, 397, L"Dize Data Type Inc"},
        {2, 19, L"Mpr Map Inc"},
        {2, 106, L"MPR X Inc"},
        {2, 196, L"Rotate Pictogram Counter-Clockwise"},
        {2, 199, L"Zoom Reset"},
        {3, 31, L"Fast Forward"},
        {4, 2, L"Exit"},
        {4, 19, L"Previous HR"},
        {5, 7, L"Delete"},
        {6, 3, L"Toggle Panel"},
        {7, 6, L"Quick OID"},
        {8, 11, L"Auto B Gain: No ActionAction"},
        {8, 23, L"Toggle Automatic Setttings for Running the DAQ in the Orvena"},
        {8, 35, L"Disable Trigger Buttons"},
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(Name(C::MapAction(ActionType(spot.type), spot.id)), spot.name) << spot.type << "/" << spot.id;
        EXPECT_EQ(C::MapAction(ActionType(spot.type), spot.name), spot.id) << spot.type << "/" << spot.id;
    }
}

TEST(ActionVocabularyTest, LookupsAreExactAndPerType)
{
    struct Miss {
        int type;
        const wchar_t* name;
    };
    // Near misses of real entries: one space instead of two, another letter case, a shortened
    // text. "Exit" exists in types 0 and 4 but must not be found through a type without a table,
    // and a null name has to give -1 as well.
    const Miss misses[] = {
        {1, L"Image Steer Dec"},   {0, L"mode: b"},      {0, L"Normal Mode"},
        {2, L"MPR Map Inc"},       {2, L"Mpr X Inc"},    {8, L"Auto B Gain: No Action"},
        {8, L"Toggle Automatic Settings for Running the DAQ in the Orvena"},
        {9, L"Exit"},              {-1, L"Exit"},        {0, nullptr},
    };
    for (const Miss& miss : misses)
        EXPECT_EQ(C::MapAction(ActionType(miss.type), miss.name), -1) << miss.type << " " << Name(miss.name);

    // The same text in different tables answers within each type.
    const Spot shared[] = {{0, 7, L"Exit"},        {4, 2, L"Exit"},      {0, 60, L"End Exam"},
                           {5, 1, L"End Exam"},    {3, 11, L"Delete"},   {5, 7, L"Delete"},
                           {5, 2, L"Cancel"},      {7, 2, L"Cancel"},    {1, 20, L"Zoom Inc"},
                           {2, 79, L"Zoom Inc"},   {0, 64, L"Hide Pictograms"}, {2, 194, L"Hide Pictograms"}};
    // "Zoom Inc" is 20 among the zone actions and 79 among the 3-D ones, so an id means nothing
    // without its type.
    for (const Spot& spot : shared)
        EXPECT_EQ(C::MapAction(ActionType(spot.type), spot.name), spot.id) << spot.type << " " << spot.name;

    // Id 0 exists in each real table, so the empty text here comes from the type alone.
    EXPECT_EQ(Name(C::MapAction(ActionType(9), 0)), L"");
    EXPECT_EQ(C::GetSA(ActionType(9)), nullptr);
    EXPECT_EQ(C::GetSA(ActionType(-1)), nullptr);
}

TEST(ActionVocabularyTest, InternalApplicationActionsAreMappedButNotListed)
{
    // These ids start at 1024, well beyond the 152 listed rows, so both kinds share type 0 without
    // colliding.
    const Spot internal[] = {
        {0, 1024, L"Internal: Reload Console Detected"}, {0, 1025, L"Internal: Recall Setup"},
        {0, 1028, L"Internal: Select Probe Connector"},  {0, 1029, L"Internal: Center Cursor"},
        {0, 1030, L"Internal: Lock Zones"},              {0, 1031, L"Internal: Unlock Zones"},
        {0, 1032, L"Internal: Reload Thumbnails"},       {0, 1033, L"Internal: Activate Research Menus"},
        {0, 1034, L"Internal: 3D Sweep Complete"},       {0, 1035, L"Internal: AutoFreeze"},
        {0, 1036, L"Internal: Refresh Favorite Presets"},
    };
    for (const Spot& spot : internal) {
        EXPECT_EQ(C::MapAction(ActionType(0), spot.name), spot.id);
        EXPECT_EQ(Name(C::MapAction(ActionType(0), spot.id)), spot.name);
    }
    // 1026 and 1027 are gaps in the middle of the internal range and answer like any unknown id.
    EXPECT_EQ(Name(C::MapAction(ActionType(0), 1026)), L"");
    EXPECT_EQ(Name(C::MapAction(ActionType(0), 1027)), L"");
    // The list returned by GetSA() leaves the internal names out although MapAction() knows them,
    // so a caller that walks the list never meets them.
    EXPECT_EQ(CountWithPrefix(ActionType(0), L"Internal: "), 0);
}

TEST(ActionVocabularyTest, NamePrefixesGroupTheTables)
{
    struct Group {
        int type;
        const wchar_t* prefix;
        int rows;
    };
    // The trailing space in a prefix such as "Map " keeps longer words with the same beginning out
    // of the count.
    const Group groups[] = {
        {0, L"Mode: ", 26},  {0, L"Button: ", 19},  {0, L"Toggle ", 14},   {0, L"Dize: ", 8},
        {0, L"Capture: ", 6}, {0, L"Debug: ", 6},   {0, L"4D - ", 4},      {0, L"TovixCAM ", 4},
        {0, L"Foot Pedal #", 3}, {0, L"Stage Name ", 3}, {0, L"Screen: ", 2},
        {1, L"Cine ", 35},   {1, L"Map ", 35},      {1, L"GPS ", 20},      {1, L"ECG ", 16},
        {1, L"Contrast ", 15}, {1, L"Pano ", 15},   {1, L"Mmt ", 12},      {1, L"Dize ", 10},
        {2, L"Mpr ", 11},    {2, L"MPR ", 9},       {2, L"ASR Filter ", 12},
    };
    for (const Group& group : groups)
        EXPECT_EQ(CountWithPrefix(ActionType(group.type), group.prefix), group.rows)
            << group.type << " \"" << Name(group.prefix) << "\"";
}

TEST(ActionVocabularyTest, ActionTypes)
{
    // A position in this list is not a type number: "3D" comes first but is type 2, and "Report
    // Viewer" comes sixth but is type 4.
    const std::vector<std::wstring> inNameOrder = {L"3D",             L"Application",   L"Patient",
                                                   L"Patient Review", L"QTovix Patient", L"Report Viewer",
                                                   L"Select Layout",  L"Strategy",      L"Zone"};
    std::vector<std::wstring> listed;
    for (const wchar_t* name : *C::GetActionTypeSA())
        listed.emplace_back(name);
    EXPECT_EQ(listed, inNameOrder);

    EXPECT_EQ(C::MapActionType(L"Report Viewer"), 4);
    EXPECT_EQ(C::MapActionType(L"zone"), -1);
    EXPECT_EQ(C::MapActionType(L""), -1);
    EXPECT_EQ(Name(C::MapActionType(ActionType(2))), L"3D");
    EXPECT_EQ(Name(C::MapActionType(ActionType(9))), L"");
}

TEST(ActionVocabularyTest, ImagingModesAndTheirActions)
{
    EXPECT_EQ(C::GetModeAction(imagingMode(16)), 1);
    EXPECT_EQ(C::GetActionMode(ApplicationAction(1)), 16);
    // Action 0, "System Menu", selects no imaging mode.
    EXPECT_EQ(C::GetActionMode(ApplicationAction(0)), -1);
    // 152 is one past the last listed application action and serves as the answer for no action.
    // Modes run from 0 to 27, so 28 and -1 are the nearest values outside on either side.
    EXPECT_EQ(C::GetModeAction(imagingMode(28)), 152);
    EXPECT_EQ(C::GetModeAction(imagingMode(-1)), 152);
    EXPECT_EQ(C::GetMode(L"Color Doppler"), 2);
    EXPECT_EQ(C::GetMode(L""), -1);
    EXPECT_EQ(C::GetMode(L"color doppler"), -1);
    EXPECT_EQ(Name(C::GetModeName(imagingMode(27))), L"GPS Tagged Volume Capture");
    EXPECT_EQ(Name(C::GetModeName(imagingMode(28))), L"");

    // Every mode has its own action, and each is either "Mode: ..." or one
    // of the two named otherwise; the pairing runs both ways.
    int selecting = 0;
    for (int mode = 0; mode < 28; ++mode) {
        const ApplicationAction action = C::GetModeAction(imagingMode(mode));
        ASSERT_NE(action, 152) << "mode " << mode;
        // Mapping back to the same mode means that no two modes can share an action.
        EXPECT_EQ(C::GetActionMode(action), mode);
        const std::wstring name = C::MapAction(ActionType(0), action);
        EXPECT_TRUE(name.starts_with(L"Mode: ") || name == L"Dual Cmp" || name == L"GPS Tagged Volume Capture")
            << "mode " << mode;
    }
    // Counts from the action side. The loop above has already found 28 different actions with a
    // mode, so a total of 28 rules out further actions that claim one.
    for (int action = 0; action < 152; ++action)
        if (C::GetActionMode(ApplicationAction(action)) != -1)
            ++selecting;
    EXPECT_EQ(selecting, 28);
    EXPECT_EQ(Name(C::MapAction(ActionType(0), C::GetModeAction(imagingMode(10)))), L"Dual Cmp");
    EXPECT_EQ(Name(C::MapAction(ActionType(0), C::GetModeAction(imagingMode(5)))), L"Mode: Panoramic");
}

TEST(ActionVocabularyTest, ZoneActionsWithA3DCounterpart)
{
    EXPECT_EQ(C::Get3DCommand(EZoneAction(20)), 79);
    EXPECT_EQ(C::Get3DCommand(EZoneAction(22)), -1);
    // 82 and 83 map to 94 and 93, in reverse order, so the counterpart has to be looked up and
    // cannot be computed by adding an offset.
    EXPECT_EQ(C::Get3DCommand(EZoneAction(82)), 94);
    EXPECT_EQ(C::Get3DCommand(EZoneAction(83)), 93);
    int mapped = 0;
    for (int zone = 0; zone < 398; ++zone)
        if (C::Get3DCommand(EZoneAction(zone)) != -1)
            ++mapped;
    EXPECT_EQ(mapped, 21);
}

TEST(ActionVocabularyTest, SmallNameTables)
{
    // Brings five pairs of lookup functions, each with its own enum, to one int-based shape so
    // that a single loop can test them. The lambdas capture nothing and therefore convert to plain
    // function pointers.
    struct Row {
        int (*byName)(const wchar_t*);
        const wchar_t* (*byValue)(int);
        // The position of a name is the value expected for it, so the order matters: "Text" must
        // be 2 in the first row.
        std::vector<std::wstring> names;
    };
    const Row rows[] = {
        {[](const wchar_t* n) { return int(C::GetUserMode(n)); },
         [](int v) { return C::GetUserModeName(UserMode(v)); },
         {L"Imaging", L"Measurements", L"Text", L"Arrows", L"Pictograms", L"3D ROI Placement",
          L"GPS Marker Placement", L"RoiBox"}},
        {[](const wchar_t* n) { return int(C::GetGUIControl(n)); },
         [](int v) { return C::GetGUIControlName(EGUIControl(v)); },
         {L"show", L"hide", L"showWhenChecked", L"showWhenOpen", L"showWhenClosed", L"hideWhenChecked",
          L"hideWhenClosed", L"hideWhenOpen", L"showToggle"}},
        {[](const wchar_t* n) { return int(C::GetPanelUpdate(n)); },
         [](int v) { return C::GetPanelUpdateName(EPanelUpdate(v)); },
         {L"appChanged", L"probeChanged"}},
        {[](const wchar_t* n) { return int(C::GetActionStateType(n)); },
         [](int v) { return C::GetActionStateName(ActionStateType(v)); },
         {L"text", L"check", L"visible", L"enable", L"highlight"}},
        {[](const wchar_t* n) { return int(C::GetAnchorType(n)); },
         [](int v) { return C::GetAnchorName(AnchorType(v)); },
         {L"side", L"center"}},
    };
    for (const Row& row : rows) {
        for (int value = 0; value < int(row.names.size()); ++value) {
            EXPECT_EQ(row.byName(row.names[value].c_str()), value) << Name(row.names[value].c_str());
            EXPECT_EQ(Name(row.byValue(value)), row.names[value]);
        }
        // The first value past the end, 8 for the user modes, must give the empty text rather than
        // read beyond the table.
        EXPECT_EQ(Name(row.byValue(int(row.names.size()))), L"");
        EXPECT_EQ(row.byName(L""), -1);
    }
    EXPECT_EQ(C::GetActionStateType(L"Check"), -1);
    EXPECT_EQ(C::GetUserMode(L"imaging"), -1);
}

TEST(ActionVocabularyTest, InitStaticAgainRebuildsTheSameContents)
{
    // Taken as copies, because a reference would compare the rebuilt list with itself. The
    // elements are pointers, so equality means the same addresses in the same order, not merely
    // equal texts.
    const std::vector<const wchar_t*> before = *C::GetSA(ActionType(1));
    const std::vector<const wchar_t*> applicationBefore = *C::GetSA(ActionType(0));
    EXPECT_TRUE(C::InitStatic());
    EXPECT_EQ(*C::GetSA(ActionType(1)), before);
    // The internal actions stay out of the type-0 list on a second run too.
    EXPECT_EQ(*C::GetSA(ActionType(0)), applicationBefore);
    // A second run that appended without clearing would leave 304 names here and 18 types below.
    EXPECT_EQ(C::GetSA(ActionType(0))->size(), 152u);
    EXPECT_EQ(C::GetActionTypeSA()->size(), 9u);
    EXPECT_EQ(C::MapAction(ActionType(0), L"Internal: AutoFreeze"), 1035);
    EXPECT_EQ(C::Get3DCommand(EZoneAction(20)), 79);
}
