/*
 * Exercises CSequencerVariables against real stores: which assignment file a type loads, how reads
 * flag changes, and how writes travel in live and frozen mode. Live writes reach the variable at
 * once and post a change set to the registered window; frozen writes are queued while reads come
 * from a snapshot, until SendUpdates applies the queue and posts a single set. Receiver plays the
 * window, and its finish must be called before the sets are examined because they arrive on
 * another thread.
 */
#include "SequencerBindings.h"

#include "ecg/EcgTestBench.h"

#include "platform/WindowThread.h"
#include "seqbuild/CSequencerVariables.h"
#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/URect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

namespace {

using SequencerVariablesTest = seqbuild_test::SequencerBindingsTest;

// Messages from WM_APP upwards are left to applications, so this one cannot collide with a system
// message.
constexpr UINT kChangeMessage = WM_APP + 21;

// The host's window on a thread of its own; it keeps every change set
// posted to it.
class Receiver {
public:
    // The first callback handles messages on the window's thread; the second deletes the set a
    // message carries without recording it.
    Receiver()
        : m_thread(
              [this](HWND, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
                  if (message == kChangeMessage) {
                      // The message's pointer owns a heap set. Taking it into a unique_ptr frees
                      // it once the copy is stored, even if push_back throws.
                      std::unique_ptr<VariableChangeSet> set(reinterpret_cast<VariableChangeSet*>(lParam));
                      std::lock_guard lock(m_mutex);
                      m_sets.push_back(*set);
                  }
                  return 0;
              },
              [](const MSG& msg) { delete reinterpret_cast<VariableChangeSet*>(msg.lParam); })
    {
        // The target window is static, shared by all collections, so the bindings under test need
        // no link to this receiver.
        CVariableCollection::SetMessaging(m_thread.window(), kChangeMessage);
    }
    // Unregistering comes first, while the window still exists; the members are destroyed after
    // this body, and later tests must not post to a dead window.
    ~Receiver() { CVariableCollection::SetMessaging(nullptr, 0); }

    // Every set delivered, once the messages posted so far are handled.
    std::vector<VariableChangeSet> finish()
    {
        // Stopping before the copy is what makes the result complete, so call this after the last
        // write whose set is expected.
        m_thread.stop();
        std::lock_guard lock(m_mutex);
        return m_sets;
    }

private:
    std::mutex m_mutex;
    std::vector<VariableChangeSet> m_sets;
    // Declared last so that it starts after the mutex and the vector exist and is destroyed before
    // them; its callback uses both.
    WindowThread m_thread;
};

TEST_F(SequencerVariablesTest, TheKindChoosesTheAssignmentFile)
{
    // The imaging file has to go, or the cases that expect it would load before they store it.
    settings.remove("sequencer.xml");
    const struct {
        int type;
        const char* file;
    } cases[] = {{2, "usb.xml"}, {1, "ecg.xml"}, {7, "sequencer.xml"}, {0, "sequencer.xml"}};
    for (const auto& c : cases) {
        CSequencerVariables vars;
        EXPECT_FALSE(vars.Load(static_cast<SequencerType>(c.type), store.Sources())) << c.file;
        settings.store(c.file);
        EXPECT_TRUE(vars.Load(static_cast<SequencerType>(c.type), store.Sources())) << c.file;
        EXPECT_TRUE(vars.IsVariableAssigned(*store.Find("gain")));
        // Types 7 and 0 share sequencer.xml, so a file left behind by one would make the other's
        // first Load succeed.
        settings.remove(c.file);
    }
}

TEST_F(SequencerVariablesTest, WithoutAssignmentsReadsFindNothing)
{
    settings.remove("sequencer.xml");
    CSequencerVariables vars;
    EXPECT_FALSE(vars.IsVariableAssigned(*store.Find("gain")));
    LogCapture log;
    EXPECT_FALSE(vars.Load(SEQ_IMAGING, store.Sources()));
    EXPECT_EQ(countLines(log.stop(), L"Could not open assignments file"), 1);
    int value = 99, mask = 0;
    // The read returns true even with nothing assigned: 99 becomes the default 7 and no bit is
    // set, so the return value does not prove that the variable exists.
    EXPECT_TRUE(vars.getVarValue("gain", value, mask, 0x10, 7));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(mask, 0);
    // Arrays take no default, so an unassigned one keeps its contents.
    std::vector<int> lines{4};
    EXPECT_TRUE(vars.getVarValue("lines", lines, mask, 0x2));
    EXPECT_EQ(lines, std::vector<int>{4});
    EXPECT_FALSE(vars.setVarValue("gain", 3));
    EXPECT_EQ(Value("gain"), 5);
}

TEST_F(SequencerVariablesTest, ReadsFlagOnlyChangedValues)
{
    CSequencerVariables vars;
    ASSERT_TRUE(vars.Load(SEQ_IMAGING, store.Sources()));
    // 5 is already the stored value, so the first read has nothing to flag; starting from 4 sets
    // 0x10.
    int gain = 5, mask = 0;
    vars.getVarValue("gain", gain, mask, 0x10, 0);
    EXPECT_EQ(mask, 0);
    gain = 4;
    vars.getVarValue("gain", gain, mask, 0x10, 0);
    EXPECT_EQ(gain, 5);
    EXPECT_EQ(mask, 0x10);

    int missing = 3;
    mask = 0;
    vars.getVarValue("nothere", missing, mask, 0x1, 9);
    EXPECT_EQ(missing, 9);
    EXPECT_EQ(mask, 0);

    // These copies equal the stored values, giving a baseline in which no kind of read sets a bit.
    std::vector<int> lines{1, 2, 3};
    UCurve curve(L"[C] 1, 2, 3, 4");
    UGainCurve gains(L"[GC] 1, 2, 3, 4, 5, 6, 7, 8");
    URect roi(L"[R] 2, 4, 1, 3");
    mask = 0;
    vars.getVarValue("lines", lines, mask, 0x2);
    vars.getVarValue("curve", curve, mask, 0x4);
    vars.getVarValue("gains", gains, mask, 0x8);
    vars.getVarValue("roi", roi, mask, 0x20);
    EXPECT_EQ(mask, 0);

    lines = {1, 9, 3};
    vars.getVarValue("lines", lines, mask, 0x2);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3}));
    // A shorter array counts as changed too. It uses 0x40 because 0x2 is already set by the
    // element change and the mask accumulates.
    lines = {1, 2};
    vars.getVarValue("lines", lines, mask, 0x40);
    curve.kneeLevel = 0;
    vars.getVarValue("curve", curve, mask, 0x4);
    gains.points[7] = 0;
    vars.getVarValue("gains", gains, mask, 0x8);
    roi = URect();
    vars.getVarValue("roi", roi, mask, 0x20);
    EXPECT_EQ(mask, 0x2 | 0x40 | 0x4 | 0x8 | 0x20);
    EXPECT_EQ(curve, UCurve(L"[C] 1, 2, 3, 4"));
    EXPECT_EQ(gains.points[7], 8);
    EXPECT_EQ(roi, URect(L"[R] 2, 4, 1, 3"));
}

TEST_F(SequencerVariablesTest, LiveWritesFollowTheSetRulesAndPostOnce)
{
    CSequencerVariables vars;
    ASSERT_TRUE(vars.Load(SEQ_IMAGING, store.Sources()));
    // Registered before the first write, since a set posted earlier would have no window to go to.
    Receiver receiver;
    EXPECT_TRUE(vars.setVarValue("depth", 35));
    EXPECT_FALSE(vars.setVarValue("depth", 25)); // outside both ranges
    EXPECT_FALSE(vars.setVarValue("nothere", 1));
    EXPECT_TRUE(vars.setVarValue("lines", std::vector<int>{7, 8}));
    // Four writes give two sets: the refused depth and the unknown name post nothing.
    const auto sets = receiver.finish();
    EXPECT_EQ(Value("depth"), 35);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0], VariableChangeSet{store.Find("depth")});
    EXPECT_EQ(sets[1], VariableChangeSet{store.Find("lines")});
}

TEST_F(SequencerVariablesTest, FrozenWritesWaitForSendUpdates)
{
    CSequencerVariables vars;
    ASSERT_TRUE(vars.Load(SEQ_IMAGING, store.Sources()));
    // This switches to frozen mode. CopyVariables then clears only the sequencer's pending flag;
    // NeedsUpdate stays true.
    vars.SetUpdateStatus(true);
    EXPECT_TRUE(vars.seqNeedsUpdate());
    vars.CopyVariables();
    EXPECT_TRUE(vars.NeedsUpdate());
    EXPECT_FALSE(vars.seqNeedsUpdate());

    Receiver receiver;
    // Frozen writes are accepted unchecked: the unknown name and the out-of-range depth 25 return
    // true as well. The store still holds gain 5 afterwards.
    EXPECT_TRUE(vars.setVarValue("gain", 5));
    EXPECT_TRUE(vars.setVarValue("gain", 6));
    EXPECT_TRUE(vars.setVarValue("nothere", 1));
    EXPECT_TRUE(vars.setVarValue("depth", 25));
    EXPECT_EQ(Value("gain"), 5);

    // Reads see the snapshot until it is refreshed.
    VariableChangeSet direct;
    // Setting the variable directly bypasses both queue and snapshot. Its changes collect in the
    // local set, which is not posted.
    ASSERT_TRUE(static_cast<CVariable<int>*>(store.Find("depth"))->SetValue(12, direct));
    int depth = 0, mask = 0;
    vars.getVarValue("depth", depth, mask, 1, 0);
    // The store holds 12 by now, but the snapshot still answers 15 until CopyVariables runs again.
    EXPECT_EQ(depth, 15);
    vars.CopyVariables();
    vars.getVarValue("depth", depth, mask, 1, 0);
    EXPECT_EQ(depth, 12);

    // Range rules apply here: depth 25 is dropped and 12 stays, while of the two gain writes the
    // later 6 wins.
    vars.SendUpdates();
    const auto sets = receiver.finish();
    EXPECT_EQ(Value("gain"), 6);
    EXPECT_EQ(Value("depth"), 12);
    ASSERT_EQ(sets.size(), 1u);
    // The equation variable "twice" follows gain into the same set.
    EXPECT_EQ(sets[0], (VariableChangeSet{store.Find("gain"), store.Find("twice")}));
    // The equation is recomputed from the new gain: 2 * 6 = 12.
    EXPECT_EQ(Value("twice"), 12);
}

} // namespace
