/*
 * Drives the variable reads and writes of SequencerBase through a small subclass whose Read
 * fetches one member of each kind and returns the bits of those that changed. Bindings are loaded
 * into a CSequencerVariables and attached with SetVariables; before that, the accessors return
 * false and leave members and mask alone. The members act as a cache: a read compares, overwrites
 * and flags, so a repeated read reports nothing.
 */
#include "SequencerBindings.h"

#include "seqbuild/CSequencerVariables.h"
#include "seqbuild/SequencerBase.h"
#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/URect.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using SequencerReadTest = seqbuild_test::SequencerBindingsTest;

// The members a mode sequencer reads, at recognisable constructor values.
class ReadingSequencer : public SequencerBase {
public:
    void GetVariablesToAssign(std::vector<varAssignments>&) const override {}

    // Every read has its own bit and the mask starts at zero, so the result names exactly the
    // members this pass changed.
    int Read()
    {
        int mask = 0;
        GetVariableInt("gain", gain, mask, 0x10, -1);
        GetVariableInt("nothere", missing, mask, 0x800, 42);
        GetVariableArray("lines", lines, mask, 0x2);
        GetVariableCurve("curve", curve, mask, 0x4);
        GetVariableGainCurve("gains", gains, mask, 0x8);
        GetVariableRect("roi", roi, mask, 0x40);
        return mask;
    }

    // These values differ from the bound ones, so the first pass has to change every member.
    int gain = 77;
    int missing = 13;
    std::vector<int> lines{9};
    UCurve curve;
    UGainCurve gains{3};
    URect roi{1, 1, 1, 1};
};

TEST_F(SequencerReadTest, WithoutBindingsNothingIsReadOrWritten)
{
    // SetVariables is not called here, so even the default 5 passed for gain must not replace 77.
    ReadingSequencer seq;
    int mask = 0;
    EXPECT_FALSE(seq.GetVariableInt("gain", seq.gain, mask, 1, 5));
    EXPECT_FALSE(seq.GetVariableArray("lines", seq.lines, mask, 1));
    EXPECT_FALSE(seq.GetVariableCurve("curve", seq.curve, mask, 1));
    EXPECT_FALSE(seq.GetVariableGainCurve("gains", seq.gains, mask, 1));
    EXPECT_FALSE(seq.GetVariableRect("roi", seq.roi, mask, 1));
    EXPECT_FALSE(seq.SetVariableInt("gain", 3));
    EXPECT_FALSE(seq.SetVariableArray("lines", {1}));
    EXPECT_FALSE(seq.NeedsUpdate());
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(seq.gain, 77);
    EXPECT_EQ(seq.lines, std::vector<int>{9});
    EXPECT_EQ(seq.roi, URect(1, 1, 1, 1));
}

TEST_F(SequencerReadTest, ReadsFlagTheirBitsOnlyWhenAValueChanged)
{
    CSequencerVariables vars;
    ASSERT_TRUE(vars.Load(SEQ_IMAGING, store.Sources()));
    ReadingSequencer seq;
    seq.SetVariables(&vars);
    // The first pass replaces every constructor value; the missing int takes
    // its default without a bit.
    EXPECT_EQ(seq.Read(), 0x10 | 0x2 | 0x4 | 0x8 | 0x40);
    EXPECT_EQ(seq.missing, 42);
    EXPECT_EQ(seq.Read(), 0);

    // Each case spoils one member. The missing int returns from 0 to its default 42, yet its
    // expected bits are 0.
    const struct {
        const char* what;
        std::function<void(ReadingSequencer&)> disturb;
        int bits;
    } cases[] = {
        {"int", [](ReadingSequencer& s) { s.gain = 0; }, 0x10},
        {"missing int", [](ReadingSequencer& s) { s.missing = 0; }, 0},
        {"array element", [](ReadingSequencer& s) { s.lines[1] = 0; }, 0x2},
        {"array size", [](ReadingSequencer& s) { s.lines.push_back(4); }, 0x2},
        {"curve", [](ReadingSequencer& s) { s.curve.endLevel = 0; }, 0x4},
        {"gain curve", [](ReadingSequencer& s) { s.gains.points[0] = 0; }, 0x8},
        {"rectangle", [](ReadingSequencer& s) { s.roi = URect(); }, 0x40},
    };
    for (const auto& c : cases) {
        c.disturb(seq);
        EXPECT_EQ(seq.Read(), c.bits) << c.what;
        // A clean second pass shows that the first one restored the value as well as flagging it.
        EXPECT_EQ(seq.Read(), 0) << c.what;
    }

    // The write reaches the bound variable but not the member: seq.gain keeps its old value until
    // the next Read, which therefore flags 0x10.
    EXPECT_TRUE(seq.SetVariableInt("gain", 8));
    EXPECT_EQ(Value("gain"), 8);
    EXPECT_EQ(seq.Read(), 0x10);
}

TEST_F(SequencerReadTest, NeedsUpdateFollowsTheBindings)
{
    CSequencerVariables vars;
    ASSERT_TRUE(vars.Load(SEQ_IMAGING, store.Sources()));
    ReadingSequencer seq;
    seq.SetVariables(&vars);
    EXPECT_FALSE(seq.NeedsUpdate());
    vars.SetUpdateStatus(true);
    EXPECT_TRUE(seq.NeedsUpdate());
    // The copy reports the pending update without a SetVariables call of its own, so copying a
    // sequencer carries its bindings along.
    ReadingSequencer copy(seq);
    EXPECT_TRUE(copy.NeedsUpdate());
    vars.CopyVariables();
    EXPECT_FALSE(seq.NeedsUpdate());
}

} // namespace
