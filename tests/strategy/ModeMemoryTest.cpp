/*
 * Drives the "B Image" and "Adjust speed of sound" strategies through mode changes and checks what
 * they put back. Both entries bind the same mode variable, so one EnterMode reaches both. Outside
 * the B family the speed of sound becomes 1540 and, with an accumulator of 2, the preset is
 * replaced by a fundamental one; on return the earlier values are restored over whatever arrived
 * with the mode. A system state event can clear that memory.
 */
#include "CollectionRig.h"

#include "Strategy/BModeFamily.h"

#include "commonui/IStateChangeConsumer.h"

using namespace strategy_test;

namespace {

// The B image and speed of sound strategies over one "Mode" variable.
class ModeMemory {
public:
    ModeMemory(const std::wstring& mode, const std::wstring& preset, int accumulator, int velocity = 1540)
    {
        folders.LoadVariables({{"mode", "string", ""},
                               {"preset", "string", ""},
                               {"acc", "integer", std::to_string(accumulator)},
                               {"c", "integer", std::to_string(velocity)}});
        folders.Set<std::wstring>("mode", mode);
        folders.Set<std::wstring>("preset", preset);
        // Built last, so the strategies already find the mode and preset in place when they are
        // created.
        rig = std::make_unique<CollectionRig>(
            folders, std::vector<std::string>{
                         Entry("B Image", "bimage", {{"Mode", "s:mode"}, {"B Image", "s:preset"}, {"Accumulator", "acc"}}),
                         Entry("Adjust speed of sound", "sos", {{"Mode", "s:mode"}, {"SoundVelocity", "c"}})});
    }
    // A mode change as the host makes it, the mode's own preset arriving with it.
    void EnterMode(const std::wstring& mode, const std::wstring& preset)
    {
        // Both values are written before the single Deliver, so the strategies meet the new mode
        // and its preset together.
        rig->Set<std::wstring>("mode", mode);
        rig->Set<std::wstring>("preset", preset);
        rig->Deliver();
    }
    std::wstring Preset() const { return folders.Get<std::wstring>("preset"); }
    int Velocity() const { return folders.Int("c"); }

    // Declared before the rig, which is built on it, so it is constructed first and destroyed
    // last.
    StrategyFolders folders;
    std::unique_ptr<CollectionRig> rig;
};

TEST(ModeMemory, OutsideTheBFamilyPulseInversionTakesTheFundamentalPreset)
{
    struct Case {
        const wchar_t* preset;
        int accumulator;
        const wchar_t* expected;
    };
    // The last row is the counter-example: with an accumulator of 1 even a harmonic preset stays
    // as it is.
    for (const Case c : {Case{L"Har-Res", 2, L"Resolution"}, Case{L"Har-Pen", 2, L"General"},
                         Case{L"Penetration", 2, L"General"}, Case{L"Resolution", 2, L"Resolution"},
                         Case{L"Har-Res", 1, L"Har-Res"}}) {
        SCOPED_TRACE(testing::Message() << c.accumulator);
        ModeMemory world(L"Color Doppler", c.preset, c.accumulator);
        EXPECT_EQ(world.Preset(), c.expected);
    }
}

TEST(ModeMemory, ReturningToTheBFamilyRestoresThePreset)
{
    // Starting inside the family is what gives the strategy a preset to remember.
    ModeMemory w(L"B", L"Har-Res", 2);
    w.EnterMode(L"Color Doppler", L"Har-Res");
    EXPECT_EQ(w.Preset(), L"Resolution");
    // "General" arrives with the mode and must lose against the remembered "Har-Res", not against
    // the "Resolution" used in between.
    w.EnterMode(L"B", L"General");
    EXPECT_EQ(w.Preset(), L"Har-Res");

    // Another mode of the family counts as a return too.
    w.EnterMode(L"Dual B", L"General");
    EXPECT_EQ(w.Preset(), L"Har-Res");
    // Staying in the mode remembers the operator's choice.
    w.rig->Change<std::wstring>("preset", L"Har-Pen");
    // The choice was made in "Dual B" and comes back in "B", so the memory belongs to the family
    // and not to one mode.
    w.EnterMode(L"Pulsed Wave Doppler", L"General");
    w.EnterMode(L"B", L"General");
    EXPECT_EQ(w.Preset(), L"Har-Pen");
}

TEST(ModeMemory, ReturningToTheBFamilyRestoresTheSpeedOfSound)
{
    // 1480 differs from the 1540 used outside the family, so each step shows in the value.
    ModeMemory w(L"B", L"General", 1, 1480);
    EXPECT_EQ(w.Velocity(), 1480);
    w.rig->Change<std::wstring>("mode", L"Pulsed Wave Doppler");
    EXPECT_EQ(w.Velocity(), 1540);
    w.rig->Change<std::wstring>("mode", L"B");
    EXPECT_EQ(w.Velocity(), 1480);
}

TEST(ModeMemory, SystemStateThreeForgetsWhatWasRemembered)
{
    // The accumulator of 1 keeps the preset replacement out of play; only remembering and
    // restoring are seen.
    ModeMemory w(L"B", L"Har-Res", 1, 1480);
    w.EnterMode(L"Color Doppler", L"General");
    // Another event leaves the memory alone.
    ISystemStateConsumer::m_onStateChangeSignal(ESystemStateChange(7), true);
    w.EnterMode(L"B", L"General");
    EXPECT_EQ(w.Preset(), L"Har-Res");
    EXPECT_EQ(w.Velocity(), 1480);

    w.EnterMode(L"Color Doppler", L"General");
    ISystemStateConsumer::m_onStateChangeSignal(BModeFamily::kForgetRemembered, false);
    // Replaces the 1540 set on leaving. With the memory cleared, the return has nothing to put
    // back, so both 1600 and the arriving "General" stand.
    w.rig->Set<int>("c", 1600);
    w.EnterMode(L"B", L"General");
    EXPECT_EQ(w.Preset(), L"General");
    EXPECT_EQ(w.Velocity(), 1600);

    // The value in force on return is the one remembered now.
    w.EnterMode(L"Color Doppler", L"Har-Pen");
    // "M" counts as a return to the family: "Har-Pen" arrives, yet the "General" last in force in
    // "B" is restored.
    w.EnterMode(L"M", L"Har-Pen");
    EXPECT_EQ(w.Preset(), L"General");
    EXPECT_EQ(w.Velocity(), 1600);
}

TEST(ModeMemory, AnUnknownModeNameCountsAsOutsideTheFamily)
{
    // The unknown name must act like a Doppler mode: "Har-Pen" becomes "General" and 1480 becomes
    // 1540, and both come back with "B".
    ModeMemory w(L"B", L"Har-Pen", 2, 1480);
    w.EnterMode(L"No Such Mode", L"Har-Pen");
    EXPECT_EQ(w.Preset(), L"General");
    EXPECT_EQ(w.Velocity(), 1540);
    w.EnterMode(L"B", L"General");
    EXPECT_EQ(w.Preset(), L"Har-Pen");
    EXPECT_EQ(w.Velocity(), 1480);
}

} // namespace
