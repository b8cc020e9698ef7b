/*
 * Drives a Doppler control zone in three ways: by commands to the zone collection, by the zone's
 * own action codes, and by Update after a variable has changed. SetUp builds the imaging
 * variables, their ranges and the zone's aliases from one table, so a step made by the zone can be
 * read back from the mode's variables. The zone also depends on two static pointers, the system
 * variables for the freeze state and the current probe, which TearDown clears. What the zone runs
 * by itself is read from the action log, and what it publishes from a feedback listener.
 */
#include "ZoneCollectionFixture.h"

#include "ZoneActionLog.h"
#include "ZoneFeedback.h"

#include "Presets/CSystemVariableCollection.h"
#include "actions/CProActionCollection.h"
#include "foundation/KvzTString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zones_test::FeedbackConsumer;
using zones_test::placedVariables;
using zones_test::ZoneCollectionTest;
using zones_test::zoneEntry;

namespace {

// The Doppler settings of the mode, their ranges and the zone's names for them.
struct DopplerSetting {
    const char* zoneName;
    const char* modeId;
    const char* value;
    const char* range;
};
// A correction angle of 30 lets a change of sign show, which 0 would hide. Steering moves in steps
// of 5, so two steps from 0 reach its end at 10.
constexpr DopplerSetting kDopplerSettings[] = {
    {"PW Invert", "pw invert", "0", R"(start="0" stop="1" step="1")"},
    {"Color Invert", "color invert", "0", R"(start="0" stop="1" step="1")"},
    {"PW Baseline", "pw baseline", "2", R"(start="0" stop="4" step="1")"},
    {"Color Baseline", "color baseline", "2", R"(start="0" stop="4" step="1")"},
    {"PW Steer", "pw steer", "0", R"(start="-10" stop="10" step="5")"},
    {"PW Correction Angle", "pw angle", "30", R"(start="-60" stop="60" step="1")"},
    {"Color Deviation Angle", "color angle", "0", R"(start="-10" stop="10" step="5")"},
    {"PW Tx Freq", "pw freq", "1", R"(start="0" stop="2" step="1")"},
    {"Color Freq", "color freq", "1", R"(start="0" stop="2" step="1")"},
    {"Color Priority", "color priority", "1", R"(start="0" stop="2" step="1")"},
    {"PW WF", "pw wf", "1", R"(start="0" stop="2" step="1")"},
    {"Color WF", "color wf", "1", R"(start="0" stop="2" step="1")"},
};

class DopplerControlZoneTest : public ZoneCollectionTest {
protected:
    void SetUp() override
    {
        ZoneCollectionTest::SetUp();
        std::string list = R"(<list><variables><variable id="mode id" type="string"/>)";
        std::string values = "<preset><variables>";
        std::string aliases;
        // One pass fills three documents for the same setting: the declaration, the value with its
        // range, and the zone's alias, whose value is the id of the declared variable. The closing
        // tags are added when the files are written.
        for (const DopplerSetting& s : kDopplerSettings) {
            list += std::string(R"(<variable id=")") + s.modeId + R"(" type="integer"/>)";
            values += std::string(R"(<variable id=")") + s.modeId + R"(" value=")" + s.value + R"("><range )" +
                      s.range + "/></variable>";
            aliases += std::string(R"(<variable id=")") + s.zoneName +
                       R"(" type="integer.alias" source="imaging" value=")" + s.modeId + "\"/>\n";
        }
        ASSERT_TRUE(listFile.open(folder.write("imaging.lst.xml", list + "</variables></list>"), true));
        ASSERT_TRUE(modes.LoadVariables(listFile.getRootElement(), SOURCE_IMAGING, nullptr));
        ASSERT_TRUE(valueFile.open(folder.write("imaging.xml", values + "</variables></preset>"), true));
        ASSERT_TRUE(modes.LoadPresetValues(valueFile.getRootElement(), PresetType(0)));
        ASSERT_TRUE(systemFile.open(
            folder.write("system.lst.xml",
                         R"(<list><variables><variable id="freezestatus" type="integer"/></variables></list>)"),
            true));
        ASSERT_TRUE(system.LoadVariables(systemFile.getRootElement(), SOURCE_SYSTEM, nullptr));
        CZone::m_systemvariables = &system;
        KvzTString::loadStringTable(folder.write("strings.txt", "zone.dopplercontrol.baselined=Baseline D\n"
                                                                "zone.dopplercontrol.baselinec=Baseline C\n"
                                                                "zone.dopplercontrol.priority=Priority\n"));
        log = std::make_unique<zones_test::ZoneActionLog>();
        layout(zoneEntry(R"(id="dc" name="Doppler" type="Doppler Control" container="0")",
                         placedVariables(CRect(0, 0, 0, 0)) + aliases));
        zone = collection->FindType(ZONE_DOPPLER_CONTROL);
        ASSERT_NE(zone, nullptr);
        setMode(3);
    }
    void TearDown() override
    {
        log.reset();
        KvzTString::unloadStringTable();
        // Static pointers outlive the test. The probes are local to the test bodies and system is
        // a member of the fixture, so a pointer left behind would dangle in the next test.
        VariableReader::m_probe = nullptr;
        CZone::m_systemvariables = nullptr;
        ZoneCollectionTest::TearDown();
    }

    // -99 lies outside the ranges in the table, so a missing variable can't pass for a real value.
    int value(const char* modeId) const { return modes.GetIntVariable(modeId, -99); }
    void set(const char* modeId, int to)
    {
        ASSERT_TRUE(modes.SetVariable(modeId, to, nullptr, CVariableCollection::UPDATE_NONE)) << modeId;
    }
    void setMode(int mode) { ASSERT_TRUE(modes.SetModeID(imagingMode(mode))) << mode; }
    void freeze(bool frozen)
    {
        system.SetVariable("freezestatus", frozen ? 1 : 0, nullptr, CVariableCollection::UPDATE_NONE);
    }
    // Takes the collection's action numbers, which differ from the codes given to DoAction: pulsed
    // steering up is 94 here and 5 there. They also differ at the end of the range, where 94 stays
    // at 10 and 5 goes on to -10.
    bool command(int action) { return collection->DoCommand(EZoneAction(action), 0, 1); }
    // The logged actions other than those the test itself gave.
    std::vector<std::wstring> ranByTheZone(const std::vector<int>& given)
    {
        std::vector<std::wstring> ran;
        std::vector<std::wstring> all = log->actions();
        // Index of the next given action still to be met. Matches are taken in the order given, so
        // one that is missing from the log blocks those after it, and these are then returned as
        // if the zone had run them.
        std::size_t next = 0;
        for (const std::wstring& action : all) {
            // rfind from position 0 tests how the string begins. The added | ends the name, so a
            // longer name that starts the same way isn't taken for it.
            if (next < given.size() &&
                action.rfind(std::wstring(CProActionCollection::MapAction(ActionType(1), given[next])) + L"|", 0) ==
                    0) {
                ++next;
                continue;
            }
            ran.push_back(action);
        }
        return ran;
    }

    kvzXMLFile listFile;
    kvzXMLFile valueFile;
    kvzXMLFile systemFile;
    CSystemVariableCollection system;
    std::unique_ptr<zones_test::ZoneActionLog> log;
    CZone* zone = nullptr;
};

} // namespace

TEST_F(DopplerControlZoneTest, FrozenLiveCommandsDoNothingWhileInvertAndBaselinesAct)
{
    freeze(true);
    // A command held back by the freeze still counts as handled, so the result is true and the
    // variables have to be checked as well.
    EXPECT_TRUE(command(94));  // "Steer Doppler Inc"
    EXPECT_TRUE(command(101)); // "Freq PW/CW Inc"
    EXPECT_EQ(value("pw steer"), 0);
    EXPECT_EQ(value("pw freq"), 1);
    EXPECT_TRUE(command(96)); // "Invert PW"
    EXPECT_EQ(value("pw invert"), 1);
    EXPECT_TRUE(command(97)); // "BaseLn PW/CW Inc"
    EXPECT_EQ(value("pw baseline"), 1);
    EXPECT_TRUE(command(104)); // "BaseLn Color Inc"
    EXPECT_EQ(value("color baseline"), 1);
    freeze(false);
    EXPECT_TRUE(command(94));
    EXPECT_EQ(value("pw steer"), 5);
    // Without the system variables the image counts as frozen.
    CZone::m_systemvariables = nullptr;
    EXPECT_TRUE(command(94));
    EXPECT_EQ(value("pw steer"), 5);
}

TEST_F(DopplerControlZoneTest, SteeringGoesToTheImageWithAPhasedArrayInColorDoppler)
{
    ScratchFolder probes;
    const KvzProbe phased = zones_test::makeProbe(probes, true, false);
    const KvzProbe linear = zones_test::makeProbe(probes, false, false);
    ASSERT_TRUE(phased.isPhasedArray());
    VariableReader::m_probe = &phased;
    // Mode 2 is colour Doppler and 3 pulsed Doppler here. With the phased array in mode 2 the zone
    // passes steering on as image steering actions and leaves the gate at 0.
    setMode(2);
    command(94);
    command(95);
    EXPECT_EQ(value("pw steer"), 0);
    EXPECT_EQ(ranByTheZone({94, 95}), (std::vector<std::wstring>{L"Image Steer Inc|1|0", L"Image Steer  Dec|1|0"}));

    // In pulsed Doppler, with another probe or none, the gate steers and the
    // colour box follows, stopping at the ends.
    log = std::make_unique<zones_test::ZoneActionLog>();
    // The phased probe is still set, so this step shows that the mode counts too: the gate now
    // goes from 0 to 5.
    setMode(3);
    command(94);
    EXPECT_EQ(value("pw steer"), 5);
    EXPECT_EQ(value("color angle"), 5);
    setMode(2);
    VariableReader::m_probe = &linear;
    command(94);
    EXPECT_EQ(value("pw steer"), 10);
    VariableReader::m_probe = nullptr;
    command(94);
    EXPECT_EQ(value("pw steer"), 10);
    EXPECT_EQ(value("color angle"), 10);
    command(95);
    EXPECT_EQ(value("color angle"), 5);
    EXPECT_TRUE(ranByTheZone({94, 94, 94, 95}).empty());
}

TEST_F(DopplerControlZoneTest, APulsedBaselineThatMovesClearsTheDopplerMeasurements)
{
    command(97); // "BaseLn PW/CW Inc" lowers it
    EXPECT_EQ(value("pw baseline"), 1);
    command(97);
    command(97); // at the end of its range: no change, nothing cleared
    EXPECT_EQ(value("pw baseline"), 0);
    command(98); // "BaseLn PW/CW Dec" raises it
    EXPECT_EQ(value("pw baseline"), 1);
    command(105); // "BaseLn Color Dec": the colour baseline clears nothing
    EXPECT_EQ(value("color baseline"), 3);
    // Three clears for four pulsed commands: the steps 2 to 1, 1 to 0 and 0 to 1 moved the
    // baseline, the third command didn't.
    EXPECT_EQ(ranByTheZone({97, 97, 97, 98, 105}),
              (std::vector<std::wstring>{L"Mmt Clear All non-2D|1|0", L"Mmt Clear All non-2D|1|0",
                                         L"Mmt Clear All non-2D|1|0"}));
}

TEST_F(DopplerControlZoneTest, EveryCodeStepsItsVariable)
{
    struct Case {
        int code;
        const char* modeId;
        int from;
        int to;
    };
    // Steering and the colour angle wrap at their ends (code 5 takes 10 to -10), while the other
    // ranges tested at an end stop there (code 3 leaves 2 at 2). Code 16 lowers the colour
    // baseline, from 2 to 1.
    const Case cases[] = {
        {2, "pw invert", 1, 0},       {3, "pw freq", 2, 2},         {4, "pw freq", 1, 0},
        {5, "pw steer", 10, -10},     {6, "pw steer", -10, 10},     {9, "pw wf", 1, 2},
        {10, "pw wf", 0, 0},          {11, "color invert", 1, 0},   {12, "color freq", 1, 2},
        {13, "color freq", 1, 0},     {14, "color angle", 10, -10}, {15, "color angle", -10, 10},
        {16, "color baseline", 2, 1}, {17, "color baseline", 4, 4}, {18, "color priority", 2, 2},
        {19, "color priority", 2, 1}, {20, "color wf", 1, 2},       {21, "color wf", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        set(c.modeId, c.from);
        zone->DoAction(c.code, 0);
        EXPECT_EQ(value(c.modeId), c.to);
    }
    // Codes outside the table change nothing.
    std::vector<int> before;
    for (const DopplerSetting& s : kDopplerSettings)
        before.push_back(value(s.modeId));
    for (int code : {-1, 22, 23, 100}) {
        zone->DoAction(code, 0);
        std::vector<int> after;
        for (const DopplerSetting& s : kDopplerSettings)
            after.push_back(value(s.modeId));
        EXPECT_EQ(after, before) << code;
    }
}

TEST_F(DopplerControlZoneTest, SteeringToTheOtherSideKeepsTheFlowDirection)
{
    zone->Update(true);
    set("pw steer", 5);
    zone->Update(false); // the first side after a forced update is only recorded
    EXPECT_EQ(value("pw invert"), 0);
    EXPECT_EQ(value("pw angle"), 30);
    set("pw steer", 0);
    zone->Update(false); // 0 keeps the side
    set("pw steer", -5);
    zone->Update(false);
    // The remembered side is still that of 5, since 0 didn't replace it, so -5 is a change: invert
    // goes from 0 to 1 and the angle from 30 to -30.
    EXPECT_EQ(value("pw invert"), 1);
    EXPECT_EQ(value("pw angle"), -30);
    EXPECT_EQ(ranByTheZone({}), (std::vector<std::wstring>{L"Mmt Clear All non-2D|1|0"}));

    // The colour box inverts the colours, but not with a phased array.
    ScratchFolder probes;
    const KvzProbe phased = zones_test::makeProbe(probes, true, false);
    set("color angle", 5);
    zone->Update(false);
    set("color angle", -5);
    VariableReader::m_probe = &phased;
    zone->Update(false);
    // Nothing is inverted, but the new side is remembered all the same. That is why going back to
    // 5 below counts as a change and inverts the colours.
    EXPECT_EQ(value("color invert"), 0);
    set("color angle", 5);
    VariableReader::m_probe = nullptr;
    zone->Update(false);
    EXPECT_EQ(value("color invert"), 1);

    // A forced update forgets the sides.
    set("pw steer", 0);
    // The side last seen was that of -5. If it were still remembered, the step to 5 would turn pw
    // invert back to 0.
    zone->Update(true);
    set("pw steer", 5);
    zone->Update(false);
    EXPECT_EQ(value("pw invert"), 1);
}

TEST_F(DopplerControlZoneTest, UpdatesPublishTheFiveStatesInOrder)
{
    FeedbackConsumer touch;
    // Baselines and priority are listened to as state type 0 and arrive with a label and a number,
    // the two inverts as type 1 with a number alone.
    for (const wchar_t* method : {L"PW Baseline", L"Color Baseline", L"Color Priority"})
        touch.listen(ActionStateInfo(L"Doppler", ActionStateType(0), method));
    for (const wchar_t* method : {L"Color Invert", L"PW Invert"})
        touch.listen(ActionStateInfo(L"Doppler", ActionStateType(1), method));
    // A new listener is given the states of the last update.
    EXPECT_EQ(touch.arrivals.size(), 5u);
    // Drops the five arrivals from listening, so that the list below holds the output of one
    // update.
    touch.arrivals.clear();
    set("pw baseline", 3);
    set("color baseline", 1);
    set("color priority", 2);
    set("color invert", 1);
    set("pw invert", 1);
    zone->Update(false);
    EXPECT_EQ(touch.arrivals,
              (std::vector<std::wstring>{L"PW Baseline|Baseline D|3", L"Color Baseline|Baseline C|1",
                                         L"Color Priority|Priority|2", L"Color Invert|1", L"PW Invert|1"}));
}
