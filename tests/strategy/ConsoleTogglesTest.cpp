#include "ActionStateRecorder.h"
#include "CollectionRig.h"

#include "Strategy/CompoundStrategy.h"
#include "Strategy/TrackerStatus.h"

using namespace strategy_test;

namespace {

constexpr StrategyCommand kTogglePulseInversion = StrategyCommand(8);
constexpr StrategyCommand kToggleBrilvo = StrategyCommand(6);
constexpr StrategyCommand kEnterBrilvo = StrategyCommand(7);

const ActionStateInfo kPulseInversionVisible(L"Pulse Inversion", ActionStateType(2));
const ActionStateInfo kPulseInversionCheck(L"Pulse Inversion", ActionStateType(1));
const ActionStateInfo kOrganRegistration(L"GPS", ActionStateType(2), L"GPS Organ Reg");

// "Accumulator" allows 1 to 2 unless told otherwise.
class PulseInversion {
public:
    explicit PulseInversion(int accumulator, const std::string& preset = "Har-Res", bool allow = true,
                            const std::string& accumulatorRange = "<range start=\"1\" stop=\"2\" step=\"1\"/>")
    {
        folders.LoadVariables({{"acc", "integer", std::to_string(accumulator), accumulatorRange},
                               {"preset", "string", preset},
                               {"harmonics", "string", "none"},
                               {"allow", "boolean", allow ? "true" : "false"}});
        rig = std::make_unique<CollectionRig>(
            folders, std::vector<std::string>{Entry("Harmonics", "pi",
                                                    {{"Accumulator", "acc"},
                                                     {"B Image", "s:preset"},
                                                     {"Harmonics Type", "s:harmonics"},
                                                     {"Allow Toggle", "b:allow"}})});
    }
    std::wstring Harmonics() const { return folders.Get<std::wstring>("harmonics"); }

    ActionStateRecorder recorder{{kPulseInversionVisible, kPulseInversionCheck}};
    StrategyFolders folders;
    std::unique_ptr<CollectionRig> rig;
};

std::wstring Line(const ActionStateInfo& key, int state)
{
    return ActionStateRecorder::StateLine(key, state);
}

TEST(PulseInversionToggle, NamesTheHarmonicsTypeAndPublishesTheControl)
{
    struct Case {
        int accumulator;
        const char* preset;
        bool allow;
        const wchar_t* harmonics;
        int visible;
    };
    for (const Case c : {Case{2, "Har-Res", true, L"pulse inversion", 1}, Case{1, "Har-Res", true, L"tissue", 1},
                         Case{1, "General", true, L"tissue", 0}, Case{2, "Har-Pen", false, L"pulse inversion", 0}}) {
        SCOPED_TRACE(testing::Message() << c.accumulator << " " << c.preset << " " << c.allow);
        PulseInversion world(c.accumulator, c.preset, c.allow);
        EXPECT_EQ(world.Harmonics(), c.harmonics);
        const std::vector<std::wstring> shown{Line(kPulseInversionVisible, c.visible),
                                              Line(kPulseInversionCheck, c.accumulator > 1)};
        EXPECT_EQ(world.recorder.lines, shown);
    }
}

TEST(PulseInversionToggle, TheCommandFlipsTheAccumulator)
{
    PulseInversion world(1);
    world.rig->collection.DoCommand(kTogglePulseInversion, 0, 1);
    EXPECT_EQ(world.folders.Int("acc"), 2);
    world.recorder.lines.clear();
    EXPECT_EQ(world.rig->Deliver({"acc"}), std::set<std::string>{"harmonics"});
    EXPECT_EQ(world.Harmonics(), L"pulse inversion");
    EXPECT_EQ(world.recorder.lines, std::vector<std::wstring>{Line(kPulseInversionCheck, 1)});

    EXPECT_TRUE(world.rig->First(2)->DoAction(0, 0));
    EXPECT_EQ(world.folders.Int("acc"), 1);
    EXPECT_FALSE(world.rig->First(2)->DoAction(1, 0));
}

TEST(PulseInversionToggle, ARefusedAccumulatorFailsTheCommand)
{
    PulseInversion world(1, "Har-Res", true, "<range start=\"1\" stop=\"1\" step=\"1\"/>");
    EXPECT_FALSE(world.rig->First(2)->DoAction(0, 0));
    EXPECT_EQ(world.folders.Int("acc"), 1);
}

// Resets the tracker's answer when the test ends.
class TrackerAnswer {
public:
    explicit TrackerAnswer(bool tracking) { TrackerStatus::SetQuery([tracking] { return tracking; }); }
    ~TrackerAnswer() { TrackerStatus::SetQuery(nullptr); }
    TrackerAnswer(const TrackerAnswer&) = delete;
    TrackerAnswer& operator=(const TrackerAnswer&) = delete;
};

std::string Levels(std::initializer_list<const char*> levels)
{
    std::string ranges;
    for (const char* level : levels)
        ranges += std::string("<range start=\"") + level + "\"/>";
    return ranges;
}

const std::string kFourLevels = Levels({"P1", "P2", "Brilvo S1", "Brilvo S2"});

// "Compound Level" bound to the first entry of the table, or not bound.
class CompoundLevels {
public:
    CompoundLevels(const std::string& level, const std::string& ranges = kFourLevels, bool bound = true)
    {
        folders.LoadVariables({{"level", "string", level, ranges}});
        std::vector<std::pair<std::string, std::string>> aliases;
        if (bound)
            aliases.emplace_back("Compound Level", "s:level");
        entry = Entry("Compound", "compound", aliases);
        folders.WriteTable(Table({entry}));
    }
    std::wstring Level() const { return folders.Get<std::wstring>("level"); }

    StrategyFolders folders;
    std::string entry;
};

TEST(CompoundToggle, TogglesBetweenTheOperatorsLevelAndTheFirstBrilvoLevel)
{
    ActionStateRecorder recorder({kOrganRegistration});
    CompoundLevels levels("P1");
    CollectionRig rig(levels.folders, {levels.entry});
    rig.Change<std::wstring>("level", L"P2");

    TrackerAnswer tracking(true);
    rig.collection.DoCommand(kToggleBrilvo, 0, 1);
    EXPECT_EQ(levels.Level(), L"Brilvo S1");
    rig.Deliver({"level"});
    rig.collection.DoCommand(kToggleBrilvo, 0, 1);
    EXPECT_EQ(levels.Level(), L"P2");
    const std::vector<std::wstring> shown{Line(kOrganRegistration, 0), Line(kOrganRegistration, 1)};
    EXPECT_EQ(recorder.lines, shown);

    TrackerStatus::SetQuery(nullptr);
    rig.collection.DoCommand(kToggleBrilvo, 0, 1);
    recorder.Rearm();
    rig.collection.DoCommand(kToggleBrilvo, 0, 1);
    EXPECT_EQ(levels.Level(), L"P2");
    EXPECT_EQ(recorder.lines, std::vector<std::wstring>{Line(kOrganRegistration, 0)}) << "not tracking";
}

TEST(CompoundToggle, BeforeAnyUpdateTheFirstLevelOfEachKindIsRemembered)
{
    ActionStateRecorder recorder({kOrganRegistration});
    CompoundLevels levels("Brilvo S2");
    BoundStrategy<CompoundStrategy> bound(levels.folders, 6);
    EXPECT_TRUE(bound.strategy.DoAction(1, 0));
    EXPECT_EQ(levels.Level(), L"P1");
    levels.folders.Set<std::wstring>("level", L"Brilvo S2");
    EXPECT_TRUE(bound.strategy.DoAction(0, 0));
    EXPECT_EQ(levels.Level(), L"Brilvo S1");

    // Entering while already there goes to the first Brilvo level too.
    levels.folders.Set<std::wstring>("level", L"Brilvo S2");
    CollectionRig rig(levels.folders, {levels.entry});
    recorder.Rearm();
    rig.collection.DoCommand(kEnterBrilvo, 0, 1);
    EXPECT_EQ(levels.Level(), L"Brilvo S1");
    EXPECT_EQ(recorder.lines, std::vector<std::wstring>{Line(kOrganRegistration, 0)});
}

TEST(CompoundToggle, WithoutBothKindsOfLevelTheCommandsChangeNothing)
{
    struct Case {
        const char* name;
        std::string ranges;
        bool bound;
    };
    for (const Case& c : {Case{"no Brilvo level", Levels({"P1", "P2"}), true}, Case{"no ranges", "", true},
                          Case{"not bound", kFourLevels, false}}) {
        SCOPED_TRACE(c.name);
        ActionStateRecorder recorder({kOrganRegistration});
        CompoundLevels levels("P2", c.ranges, c.bound);
        BoundStrategy<CompoundStrategy> bound(levels.folders, 6);
        bound.Run();
        for (int action : {0, 1})
            EXPECT_FALSE(bound.strategy.DoAction(action, 0)) << action;
        EXPECT_EQ(levels.Level(), L"P2");
        EXPECT_TRUE(recorder.lines.empty());
    }
}

} // namespace
