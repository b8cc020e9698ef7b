/*
 * Checks what the strategies behind the acquisition, trigger and touch controls write to shared
 * variables and what they report to the console. Each test loads variables, builds a CollectionRig
 * over a one-entry table and triggers actions directly through DoAction or by command through the
 * collection. A recorder collects the published states and labels as text lines, which are
 * compared in order. The recorder has to exist before the rig, because creating the strategies
 * already publishes their first labels.
 */
#include "ActionStateRecorder.h"
#include "CollectionRig.h"

#include "Strategy/TchScrEventToVarStrategy.h"

using namespace strategy_test;

namespace {

// In these tests keys of type 1 carry an on or off state and keys of type 0 a label with a value;
// the trigger buttons below add type 2 for being shown or hidden.
const ActionStateInfo kAutomatic(L"Auto DAQ Meddler", ActionStateType(1));
const ActionStateInfo kPrf(L"DAQ PRF Meddler", ActionStateType(0));
const ActionStateInfo kPlaneWaves(L"DAQ Number of Plane Waves Meddler", ActionStateType(0));

std::wstring State(const ActionStateInfo& key, int state)
{
    return ActionStateRecorder::StateLine(key, state);
}
std::wstring Text(const ActionStateInfo& key, const std::wstring& label, int value)
{
    return ActionStateRecorder::TextLine(key, label, std::to_wstring(value));
}

using WideLines = std::vector<std::wstring>;

// The eight variables of the automatic configuration in the order it writes
// them, with the values it switches on.
const std::vector<std::pair<const char*, int>> kConfiguration = {
    {"daqRLP_decimation", 0}, {"daqRLP_sampling", 40}, {"daqSyncMode", 3}, {"daqTransferMode", 1},
    {"mux_openconn", 3},      {"trigger out", 1},      {"trigger out 2", 0}, {"daqSqP_freeRun", 1},
};

// Every variable of the acquisition box, each bound under its own name;
// ranges may be given per variable.
class DaqBox {
public:
    // The map is taken by value because operator[] inserts an entry for a name without a range,
    // which a const map would not allow.
    explicit DaqBox(std::map<std::string, std::string> ranges = {}, int transferMode = 5)
    {
        std::vector<StrategyFolders::Var> variables;
        std::vector<std::pair<std::string, std::string>> aliases;
        for (const char* name : {"daqSyncMode", "mux_openconn", "trigger out", "trigger out 2", "daqRLP_sampling",
                                 "daqRLP_decimation", "daqSqP_freeRun", "b-depth", "soundvelocity",
                                 "daqSqP_divisor"}) {
            // The start value 5 occurs in neither column of the automatic configuration, so a
            // variable that still reads 5 was not written.
            variables.push_back({Id(name), "integer", "5", ranges[name]});
            aliases.emplace_back(name, Id(name));
        }
        // Kept apart from the loop because its start value is a parameter: it decides whether the
        // divisor is written.
        variables.push_back({"daqTransferMode", "integer", std::to_string(transferMode), ranges["daqTransferMode"]});
        // The rate starts at the top of its range and the number of plane waves at the bottom, so
        // one direction of each fails at once and the other succeeds.
        variables.push_back({"daqPRF", "integer", "2000", "<range start=\"1000\" stop=\"2000\" step=\"500\"/>"});
        variables.push_back({"daqNumberOfPlaneWaves", "integer", "1", "<range start=\"1\" stop=\"9\" step=\"2\"/>"});
        for (const char* name : {"daqTransferMode", "daqPRF", "daqNumberOfPlaneWaves"})
            aliases.emplace_back(name, name);
        folders.LoadVariables(variables);
        rig = std::make_unique<CollectionRig>(folders, std::vector<std::string>{Entry(
                  "Calculate the DAQ Variables from Other System Variables", "daq", aliases)});
    }
    // Shared ids without blanks.
    static std::string Id(std::string name)
    {
        // The alias keeps its blanks while the id gets underscores: "trigger out 2" is bound to
        // "trigger_out_2".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    }
    int Value(const char* name) const { return folders.Int(Id(name).c_str()); }
    bool Act(int action) const { return rig->First(16)->DoAction(action, 0); }

    // Member order matters: the recorder comes first so that it hears what the strategies publish
    // on creation, and the rig comes last so that it goes before the folders it refers to.
    ActionStateRecorder recorder{{kAutomatic, kPrf, kPlaneWaves}};
    StrategyFolders folders;
    std::unique_ptr<CollectionRig> rig;
};

TEST(AutomaticDaq, WritesItsColumnInOrderUntilARefusedWrite)
{
    // The transfer mode takes 0 and 5 only.
    DaqBox box(std::map<std::string, std::string>{{"daqTransferMode", "<range start=\"0\"/><range start=\"5\"/>"}});
    // Drops the two labels published on creation, leaving just what the action reports.
    box.recorder.lines.clear();
    // The configuration asks for transfer mode 1, which the range refuses. Writing stops there:
    // the three variables before it keep their new values, those after it stay at 5, and the
    // action returns false.
    EXPECT_FALSE(box.Act(0));
    EXPECT_EQ(box.Value("daqRLP_decimation"), 0);
    EXPECT_EQ(box.Value("daqRLP_sampling"), 40);
    EXPECT_EQ(box.Value("daqSyncMode"), 3);
    EXPECT_EQ(box.Value("daqTransferMode"), 5) << "refused";
    EXPECT_EQ(box.Value("mux_openconn"), 5) << "after the refused write";
    EXPECT_EQ(box.recorder.lines, WideLines{State(kAutomatic, 1)}) << "switched all the same";

    // Switching off writes the other column; the box takes all of it.
    EXPECT_TRUE(box.Act(0));
    // The column for off is 0 throughout except the sampling, which stays at 40. Transfer mode 0
    // is within the range, so nothing is refused this time.
    for (const auto& [name, on] : kConfiguration)
        EXPECT_EQ(box.Value(name), std::string(name) == "daqRLP_sampling" ? 40 : 0) << name;
    EXPECT_EQ(box.recorder.lines, (WideLines{State(kAutomatic, 1), State(kAutomatic, 0)}));
}

TEST(AutomaticDaq, AnOperatorChangeEndsTheAutomaticState)
{
    DaqBox box;
    box.recorder.lines.clear();
    // Takes the command route through the collection, where the test above called the action
    // directly; both switch the same configuration.
    box.rig->collection.DoCommand(StrategyCommand(23), 0, 1);
    for (const auto& [name, on] : kConfiguration)
        EXPECT_EQ(box.Value(name), on) << name;
    // The host hands the posted column back: it is the automatic one.
    box.rig->Deliver({"daqSyncMode", "daqTransferMode", "mux_openconn", "trigger_out"});
    // Still one line: values that match the automatic column must not count as an operator's
    // change, or the strategy would switch itself off on its own writes.
    EXPECT_EQ(box.recorder.lines, WideLines{State(kAutomatic, 1)});

    // A value that departs from the column ends the automatic state, but the strategy leaves the
    // operator's 0 alone and does not restore the 3.
    EXPECT_TRUE(box.rig->Change("daqSyncMode", 0).empty()) << "nothing written back";
    EXPECT_EQ(box.Value("daqSyncMode"), 0);
    EXPECT_EQ(box.recorder.lines, (WideLines{State(kAutomatic, 1), State(kAutomatic, 0)}));
    // Off now, so the command switches it on again.
    EXPECT_TRUE(box.Act(0));
    EXPECT_EQ(box.Value("daqSyncMode"), 3);
}

TEST(DaqSteps, PublishTheCurrentValueEvenAtTheEnds)
{
    struct Case {
        int action;
        bool stepped;
        const ActionStateInfo* key;
        const wchar_t* label;
        int value;
    };
    DaqBox box;
    EXPECT_EQ(box.recorder.lines, (WideLines{Text(kPrf, L"DAQ PRF", 2000), Text(kPlaneWaves, L"DAQ PWTx #", 1)}));
    // One box serves all four cases: action 1 fails at 2000, action 2 steps down by 500, action 4
    // fails at 1 and action 3 steps up by 2.
    for (const Case& c : {Case{1, false, &kPrf, L"DAQ PRF", 2000}, Case{2, true, &kPrf, L"DAQ PRF", 1500},
                          Case{4, false, &kPlaneWaves, L"DAQ PWTx #", 1}, Case{3, true, &kPlaneWaves, L"DAQ PWTx #", 3}}) {
        SCOPED_TRACE(c.action);
        box.recorder.Rearm();
        EXPECT_EQ(box.Act(c.action), c.stepped);
        // The label is published whether or not the step succeeded, so a control at its end still
        // shows the current value.
        EXPECT_EQ(box.recorder.lines, WideLines{Text(*c.key, c.label, c.value)});
    }
    EXPECT_FALSE(box.Act(5));
}

TEST(DaqDivisor, ANonTransferringBoxGetsItsDivisorOnEveryUpdate)
{
    DaqBox idle({}, 0);
    // Written on creation already, since the variable was loaded with 5.
    EXPECT_EQ(idle.Value("daqSqP_divisor"), 11);
    // Set behind the collection's back, so the strategy first gets to run with the depth change
    // below, and that must bring the 11 back.
    idle.folders.Set<int>("daqSqP_divisor", 7);
    idle.rig->Change("b-depth", 6);
    EXPECT_EQ(idle.Value("daqSqP_divisor"), 11);

    DaqBox transferring({}, 1);
    // With transfer mode 1 the divisor keeps its loaded value.
    EXPECT_EQ(transferring.Value("daqSqP_divisor"), 5);
}

const wchar_t* const kSync = L"Sync Meddler";
const wchar_t* const kMethods[] = {L"Update Input Trigger Button", L"Update Output Trigger Button",
                                   L"Update Output Trigger Button 2"};

// Two keys per button, six in all: type 0 for the label and type 2 for being shown or hidden.
std::vector<ActionStateInfo> TriggerKeys()
{
    std::vector<ActionStateInfo> keys;
    for (const wchar_t* method : kMethods) {
        keys.emplace_back(kSync, ActionStateType(0), method);
        keys.emplace_back(kSync, ActionStateType(2), method);
    }
    return keys;
}

TEST(TriggerButtons, StepsPublishTheirLabels)
{
    ActionStateRecorder recorder(TriggerKeys());
    StrategyFolders folders;
    folders.LoadVariables({{"in", "integer", "0", "<range start=\"0\" stop=\"2\" step=\"1\"/>"},
                           {"out", "integer", "1", "<range start=\"0\" stop=\"1\" step=\"1\"/>"},
                           {"out2", "integer", "0", "<range start=\"0\" stop=\"1\" step=\"1\"/>"}});
    CollectionRig rig(folders, {Entry("Synchronization Access Control", "sync",
                                      {{"trigger in", "in"}, {"trigger out", "out"}, {"trigger out 2", "out2"}})});
    const WideLines shown{Text({kSync, ActionStateType(0), kMethods[0]}, L"Trigger In", 0),
                      Text({kSync, ActionStateType(0), kMethods[1]}, L"First Trigger Out", 1),
                      Text({kSync, ActionStateType(0), kMethods[2]}, L"Second Trigger Out", 0)};
    EXPECT_EQ(recorder.lines, shown);

    struct Case {
        int command;
        const char* id;
        int value;
        size_t button;
        const wchar_t* label;
    };
    // The order of the cases matters, as each starts from the value the previous one left. Command
    // 33 comes while "out2" is still 0, the bottom of its range, so it changes nothing and yet
    // shows 0; command 32 then steps it to 1.
    for (const Case& c : {Case{28, "in", 1, 0, L"Trigger In"}, Case{29, "in", 0, 0, L"Trigger In"},
                          Case{31, "out", 0, 1, L"First Trigger Out"}, Case{30, "out", 1, 1, L"First Trigger Out"},
                          Case{33, "out2", 0, 2, L"Second Trigger Out"}, Case{32, "out2", 1, 2, L"Second Trigger Out"}}) {
        SCOPED_TRACE(c.command);
        recorder.Rearm();
        rig.collection.DoCommand(StrategyCommand(c.command), 0, 1);
        EXPECT_EQ(folders.Int(c.id), c.value);
        // Just the button that was stepped publishes; the other two stay silent.
        EXPECT_EQ(recorder.lines, WideLines{Text({kSync, ActionStateType(0), kMethods[c.button]}, c.label, c.value)});
    }
    // At the end of its values the step fails and still shows the value.
    recorder.Rearm();
    // The loop left "out" at 1, the top of its range, so a further step up has nowhere to go.
    EXPECT_FALSE(rig.First(18)->DoAction(4, 0));
    EXPECT_EQ(recorder.lines, WideLines{Text({kSync, ActionStateType(0), kMethods[1]}, L"First Trigger Out", 1)});
}

TEST(TriggerButtons, ShowAndHideWithoutAnyTriggerBound)
{
    ActionStateRecorder recorder(TriggerKeys());
    StrategyFolders folders;
    folders.LoadVariables({});
    CollectionRig rig(folders, {Entry("Synchronization Access Control", "sync", {})});
    recorder.Rearm();
    // Visibility does not depend on the variables: with none bound, hiding still succeeds and
    // reports state 0 for the three buttons in the order of kMethods.
    EXPECT_TRUE(rig.First(18)->DoAction(1, 0));
    WideLines hidden;
    for (const wchar_t* method : kMethods)
        hidden.push_back(State({kSync, ActionStateType(2), method}, 0));
    EXPECT_EQ(recorder.lines, hidden);
    recorder.Rearm();
    // Command 34 is the opposite and reports state 1 for each button.
    rig.collection.DoCommand(StrategyCommand(34), 0, 1);
    EXPECT_EQ(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines.front(), State({kSync, ActionStateType(2), kMethods[0]}, 1));
    EXPECT_FALSE(rig.First(18)->DoAction(8, 0));
}

TEST(TouchPoint, UnpacksTheTouchedPoint)
{
    struct Case {
        uint32_t packed;
        UPoint point;
    };
    StrategyFolders folders;
    folders.LoadVariables({{"touch", "point", "[P] 7, 7"}});
    CollectionRig rig(folders, {Entry("Touch Screen Event To Variable Convertor", "touch", {{"touchCoordinates", "p:touch"}})});
    // The low 16 bits are x and the high 16 bits y, so (200 << 16) | 100 is the point (100, 200).
    // The other two cases fill one half with ones: 65535 must come out unsigned and must not spill
    // into the other coordinate.
    for (const Case& c : {Case{(200u << 16) | 100u, UPoint(100, 200)}, Case{0xFFFF0000u, UPoint(0, 65535)},
                          Case{0x0000FFFFu, UPoint(65535, 0)}}) {
        SCOPED_TRACE(c.packed);
        // The command value is a signed int, so 0xFFFF0000 travels as a negative number and must
        // be unpacked by its bits.
        rig.collection.DoCommand(StrategyCommand(22), static_cast<int>(c.packed), 1);
        EXPECT_EQ(folders.Get<UPoint>("touch"), c.point);
    }
    EXPECT_FALSE(rig.First(15)->DoAction(1, 0));

    // Built without a table, this strategy has no variable for the point, so even the valid action
    // 0 has to fail.
    TchScrEventToVarStrategy unbound(StrategyType(15));
    EXPECT_FALSE(unbound.DoAction(0, 1));
}

} // namespace
