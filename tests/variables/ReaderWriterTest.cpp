/*
 * Exercises the read and write access that a client has to the variable store through its assigned
 * collection. Reads fall back to the caller's default when there is no collection or the type does
 * not fit. Writes go through the assigned collection to the store, where equations follow in the
 * same cascade. Passing no change set makes a call post its own set to the host window, while a
 * caller's set is filled and left for the caller to post; SetVariable posts nothing at all. The
 * tests drain the host window to count what was delivered.
 */
#include "AssignedTestSupport.h"

#include "variables/VariableWriter.h"

using namespace assigned_test;

namespace {

// A client of the store, as zones and strategies are.
class Client : public VariableWriter {
public:
    // Binds the client by setting the inherited pointer directly. Null is allowed and gives a
    // client without a collection, as the first test uses it.
    explicit Client(CAssignedVariableCollection* assigned) { m_assignedVariables = assigned; }
    using VariableWriter::Decrement;
    using VariableWriter::Increment;
    using VariableWriter::PreDecrement;
    using VariableWriter::PreIncrement;
    using VariableWriter::SetVariable;
    using VariableWriter::UpdateNearAsPossible;
    using VariableWriter::UpdateVarMultiple;
};

class ReaderWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is filled first, because the assigned collection is then initialized from its
        // sources.
        imaging.Load();
        assigned.Initialize(descriptions.Zone(L"main"), imaging.Sources());
    }

    // Reads from the store itself, past the client, so a write is checked independently of the
    // client's own read path. The fallback -999 differs from the values expected here.
    int Value(const char* id) const { return imaging.store.GetIntVariable(id, -999); }

    ImagingStore imaging;
    ClientDescriptions descriptions;
    CAssignedVariableCollection assigned;
    // Keeps the address of assigned, which is declared earlier and therefore destroyed later.
    Client client{&assigned};
    HostWindow host;
};

} // namespace

TEST_F(ReaderWriterTest, AReaderWithoutCollectionGivesEveryFallback)
{
    const Client unbound(nullptr);
    bool changed = false;
    bool changed2 = false;
    // The fallback 42 differs from the previous value 0, but a fallback is not a change, so both
    // flags stay false.
    EXPECT_EQ(unbound.GetIntVariable("gain", 42, 0, &changed, &changed2), 42);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(changed2);
    EXPECT_TRUE(unbound.GetBoolVariable("frozen", true, false, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(unbound.GetColorVariable("colour", 0x123456u), 0x123456u);
    UCurve curve(1, 2, 3, 4);
    // Results returned through a parameter are reset, not left alone: the curve loses 1, 2, 3, 4.
    unbound.GetCurveVariable("curve", curve);
    EXPECT_EQ(curve, UCurve());
    UGainCurve gains(7);
    unbound.GetGainVariable("gains", gains);
    EXPECT_EQ(gains, UGainCurve(0));
    std::vector<int> lines{1};
    unbound.GetArrayVariable("lines", lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(unbound.GetStringVariable("mode", L"none"), L"none");
    // A null fallback reads as empty text, so the result can be used as a string in any case.
    EXPECT_EQ(unbound.GetStringVariable("mode", nullptr), L"");
    EXPECT_TRUE(unbound.GetListenVariables().empty());
    EXPECT_FALSE(unbound.UpdateVariable("gain", 1, nullptr));
    EXPECT_FALSE(unbound.Increment("gain", false, nullptr));
    // The prediction has no error flag; -1 stands for a step that is not possible.
    EXPECT_EQ(unbound.PreIncrement("gain", false), -1);
}

TEST_F(ReaderWriterTest, ReadsGiveTheValuesOrTheDefaults)
{
    EXPECT_EQ(client.GetColorVariable("colour", 0), UColor(L"[RGB] 10, 20, 30").ToColorRef());
    UCurve curve;
    client.GetCurveVariable("curve", curve);
    EXPECT_EQ(curve, UCurve(1, 2, 3, 4));
    UGainCurve gains;
    client.GetGainVariable("gains", gains);
    EXPECT_EQ(gains, UGainCurve(L"[GC] 1, 2, 3, 4, 5, 6, 7, 8"));
    EXPECT_EQ(client.GetPointVariable("spot", UPoint()), UPoint(L"[P] 7, 8"));
    EXPECT_EQ(client.GetRectVariable("roi", URect()), URect(L"[R] 2, 4, 1, 3"));
    EXPECT_EQ(client.GetStringVariable("mode", L"none"), L"B");
    std::vector<int> lines;
    client.GetArrayVariable("lines", lines);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3}));
    // A variable of another type reads as its default.
    EXPECT_EQ(client.GetRectVariable("spot", URect(L"[R] 1, 1, 1, 1")), URect(L"[R] 1, 1, 1, 1"));
    EXPECT_EQ(client.GetIntVariable("rate", -1, 0, nullptr, nullptr), -1);
    EXPECT_EQ(client.GetListenVariables().size(), assigned.GetListenVariables().size());
    EXPECT_EQ(VariableReader::m_probe, nullptr);
}

TEST_F(ReaderWriterTest, ChangeFlagsAreSetOnADifferenceAndNeverCleared)
{
    struct Case {
        int previous;
        bool before;
        bool after;
    };
    // gain is 5.
    for (const Case& c : {Case{5, false, false}, Case{5, true, true}, Case{4, false, true}, Case{4, true, true}}) {
        bool changed = c.before;
        bool changed2 = c.before;
        EXPECT_EQ(client.GetIntVariable("gain", 0, c.previous, &changed, &changed2), 5);
        EXPECT_EQ(changed, c.after) << c.previous;
        EXPECT_EQ(changed2, c.after) << c.previous;
        bool boolChanged = c.before;
        // frozen is true, so passing true for the previous value 5 and false for 4 gives the same
        // equal and different cases as gain.
        EXPECT_TRUE(client.GetBoolVariable("frozen", false, c.previous == 5, &boolChanged));
        EXPECT_EQ(boolChanged, c.after) << c.previous;
    }
    // Only one of the two flags asked for.
    bool only = false;
    client.GetIntVariable("gain", 0, 1, nullptr, &only);
    EXPECT_TRUE(only);
}

TEST_F(ReaderWriterTest, UpdateWithItsOwnSetPostsOnce)
{
    EXPECT_TRUE(client.UpdateVariable("gain", 7, nullptr));
    EXPECT_EQ(Value("gain"), 7);
    // Draining also removes what was posted, so the later check sees just the second update.
    const auto sets = host.Drain();
    ASSERT_EQ(sets.size(), 1u);
    // The equation that follows gain changed in the same cascade.
    EXPECT_EQ(sets[0], (VariableChangeSet{imaging.Find("gain"), imaging.Find("twice")}));

    // The current value: accepted, nothing to deliver.
    EXPECT_TRUE(client.UpdateVariable("gain", 7, nullptr));
    EXPECT_TRUE(host.Drain().empty());
}

TEST_F(ReaderWriterTest, UpdateWithTheCallersSetPostsNothing)
{
    VariableChangeSet batch;
    // myGain leads to gain, so the batch receives the store's gain, together with twice, which
    // follows it.
    EXPECT_TRUE(client.UpdateVariable("myGain", 8, &batch));
    EXPECT_TRUE(client.UpdateVariable("colour", COLORREF(0x030201u), &batch));
    EXPECT_TRUE(host.Drain().empty());
    EXPECT_EQ(batch, (VariableChangeSet{imaging.Find("gain"), imaging.Find("twice"), imaging.Find("colour")}));

    // Refused values add nothing: depth allows [10..20] and [30..40].
    EXPECT_FALSE(client.UpdateVariable("depth", 25, &batch));
    EXPECT_FALSE(client.UpdateVariable("depth", 25, nullptr));
    EXPECT_EQ(batch.size(), 3u);
    EXPECT_TRUE(host.Drain().empty());

    // The batch goes once, when the caller is done.
    EXPECT_TRUE(Client::UpdateVarMultiple(std::make_unique<VariableChangeSet>(batch), false));
    EXPECT_EQ(host.Drain().size(), 1u);
}

TEST_F(ReaderWriterTest, UpdateEveryValueType)
{
    VariableChangeSet batch;
    EXPECT_TRUE(client.UpdateVariable("mode", std::wstring(L"C"), &batch));
    // The new array replaces the old one as a whole, leaving one element where there were three.
    EXPECT_TRUE(client.UpdateVariable("lines", std::vector<int>{4}, &batch));
    EXPECT_TRUE(client.UpdateVariable("curve", UCurve(4, 3, 2, 1), &batch));
    EXPECT_TRUE(client.UpdateVariable("gains", UGainCurve(2), &batch));
    EXPECT_TRUE(client.UpdateVariable("spot", UPoint(L"[P] 1, 2"), &batch));
    EXPECT_TRUE(client.UpdateVariable("roi", URect(L"[R] 9, 9, 9, 9"), &batch));
    EXPECT_TRUE(client.UpdateVariable("frozen", false, &batch));
    // Reading the text back from the store shows that the writes reached it, and that the batch
    // only records which variables changed.
    EXPECT_EQ(imaging.store.GetVariableValue("lines"), L"4");
    EXPECT_EQ(imaging.store.GetVariableValue("frozen"), L"false");
    EXPECT_EQ(imaging.store.GetVariableValue("roi"), L"[R] 9, 9, 9, 9");
    // The mode switched the client's optimized aliases A and P, which joined
    // the seven variables in the set.
    EXPECT_EQ(client.GetIntVariable("A", 0, 0, nullptr, nullptr), 30);
    EXPECT_EQ(client.GetIntVariable("P", 0, 0, nullptr, nullptr), 4);
    EXPECT_EQ(batch.size(), 9u);
    // Types with no writer of their own stay untouched.
    EXPECT_FALSE(client.UpdateVariable("rate", 1, &batch));
}

TEST_F(ReaderWriterTest, SetVariableNotifiesButDeliversNothing)
{
    // COLORREF keeps red in its lowest byte, so 0x030201 is red 1, green 2, blue 3.
    EXPECT_TRUE(client.SetVariable("colour", COLORREF(0x030201u)));
    EXPECT_EQ(imaging.store.GetColorVariable("colour", UColor()), UColor(L"[RGB] 1, 2, 3"));
    EXPECT_TRUE(client.SetVariable("gain", 9));
    // The cascade still runs without a delivery: twice becomes 9 * 2 = 18.
    EXPECT_EQ(Value("twice"), 18);
    EXPECT_TRUE(client.SetVariable("frozen", false));
    EXPECT_TRUE(client.SetVariable("mode", L"C"));
    // A null text is refused, not stored as empty; the cast gives it the wide string type.
    EXPECT_FALSE(client.SetVariable("mode", static_cast<const wchar_t*>(nullptr)));
    EXPECT_TRUE(client.SetVariable("spot", UPoint(L"[P] 3, 3")));
    EXPECT_TRUE(client.SetVariable("roi", URect(L"[R] 3, 3, 3, 3")));
    EXPECT_FALSE(client.SetVariable("depth", 25));
    EXPECT_FALSE(client.SetVariable("unknown", 1));
    EXPECT_TRUE(host.Drain().empty());
}

TEST_F(ReaderWriterTest, UpdateNearAsPossibleClampsToTheOuterEnds)
{
    struct Case {
        int asked;
        bool accepted;
        int stored;
    };
    // depth is 15 in [10..20] and [30..40].
    for (const Case& c : {Case{5, true, 10}, Case{50, true, 40}, Case{25, false, 40}, Case{33, true, 33}}) {
        EXPECT_EQ(client.UpdateNearAsPossible("depth", c.asked, nullptr), c.accepted) << c.asked;
        EXPECT_EQ(Value("depth"), c.stored) << c.asked;
    }
    // The three accepted updates post one set apiece, and the refused one posts nothing.
    EXPECT_EQ(host.Drain().size(), 3u);
    // Without ranges a refused value has no nearest end: twice follows an
    // equation.
    EXPECT_FALSE(client.UpdateNearAsPossible("twice", 3, nullptr));
}

TEST_F(ReaderWriterTest, IncrementStepsAnEquationDrivenVariable)
{
    ASSERT_EQ(Value("twice"), 10);
    // A plain update of an equation's owner is refused, but a step is allowed. It goes from 10 to
    // 11 without touching gain, so the set holds twice alone.
    EXPECT_TRUE(client.Increment("twice", false, nullptr));
    EXPECT_EQ(Value("twice"), 11);
    EXPECT_TRUE(imaging.Find("twice")->IsEquation());
    const auto sets = host.Drain();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], VariableChangeSet{imaging.Find("twice")});
    EXPECT_TRUE(client.Decrement("twice", false, nullptr));
    EXPECT_EQ(Value("twice"), 10);
}

TEST_F(ReaderWriterTest, IncrementAtTheEndWithoutWrapChangesNothing)
{
    ASSERT_TRUE(client.UpdateVariable("depth", 40, nullptr));
    // Discards the set posted by the preparation above, so that the empty check below speaks for
    // the failed step.
    host.Drain();
    // 40 is the end of the last range. The step fails, and the linked gain must then keep its
    // value as well.
    EXPECT_FALSE(client.Increment("depth", false, "gain"));
    EXPECT_EQ(Value("gain"), 5);
    EXPECT_TRUE(host.Drain().empty());

    // With wrap it goes round, and the linked variable follows in the same
    // set.
    EXPECT_TRUE(client.Increment("depth", true, "gain"));
    // The wrap leads to the start of the first range. gain takes the new value 10, not a step of
    // its own, and twice follows it.
    EXPECT_EQ(Value("depth"), 10);
    EXPECT_EQ(Value("gain"), 10);
    const auto sets = host.Drain();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], (VariableChangeSet{imaging.Find("depth"), imaging.Find("gain"), imaging.Find("twice")}));
}

TEST_F(ReaderWriterTest, PreIncrementPredictsWithoutChanging)
{
    // Both predictions start from 15, as neither one stores its result.
    EXPECT_EQ(client.PreIncrement("depth", false), 16);
    EXPECT_EQ(client.PreDecrement("depth", false), 14);
    EXPECT_EQ(Value("depth"), 15);
    // With read access alone, predictions give -1 and steps and updates are refused, while reading
    // still gives 15.
    assigned.SetPermissions({{"depth", VARTYPE_INTEGER, ACCESS_READ}});
    EXPECT_EQ(client.PreIncrement("depth", false), -1);
    EXPECT_EQ(client.PreDecrement("depth", false), -1);
    EXPECT_FALSE(client.Increment("depth", false, nullptr));
    EXPECT_FALSE(client.UpdateVariable("depth", 16, nullptr));
    EXPECT_EQ(client.GetIntVariable("depth", 0, 0, nullptr, nullptr), 15);
    EXPECT_TRUE(host.Drain().empty());
}
