/*
 * Checks how action feedback travels from ActionState::Signal to registered consumers, and how its
 * keys are built, ordered and loaded from XML. A key of sender, type and method names a channel,
 * which keeps its last value, drops repeats and replays that value to a consumer that registers
 * later. Consumer turns each call into a line of text, so a test publishes and then compares lists
 * of lines. Channels outlive a test, so keys come from Key(), which adds a run number to the
 * sender, and Named() takes it off again for the comparison.
 */
#include "actions/ActionState.h"
#include "actions/ActionStateInfo.h"
#include "actions/IActionStateConsumer.h"
#include "foundation/kvzXMLFile.h"
#include "StaticLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include "TestData.h"

namespace {

// Type 0 carries a label and a value as text, while types 1 and 2 carry an integer state. Type -1,
// used further down, stands for no feedback at all.
constexpr ActionStateType kText = ActionStateType(0);
constexpr ActionStateType kCheck = ActionStateType(1);
constexpr ActionStateType kVisible = ActionStateType(2);

// The sender as the test named it (see Key).
std::wstring Named(const std::wstring& sender)
{
    // Cuts at the first '#', so a test's sender name must not contain one. Without any '#', find
    // returns npos and the whole name comes back.
    return sender.substr(0, sender.find(L'#'));
}

// Records every call as one line of text; hooks let a test publish from
// inside a call.
class Consumer : public IActionStateConsumer {
public:
    using IActionStateConsumer::RegisterActionSignal;

    std::vector<std::wstring> seen;
    // May be left empty. It runs after the call has been recorded, so a value published from
    // inside it shows up later in `seen` than the one that caused it.
    std::function<void(const ActionStateInfo&, int)> onState;

    void OnActionState(const ActionStateInfo& key, int state) override
    {
        seen.push_back(Named(key.sender) + L"/" + key.method + L"=" + std::to_wstring(state));
        if (onState)
            onState(key, state);
    }
    void OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value) override
    {
        seen.push_back(Named(key.sender) + L"/" + key.method + L"=" + label + L":" + value);
    }
};

using Lines = std::vector<std::wstring>;

// Channels live as long as the library, so every run of a test gets senders
// of its own: a repeated or shuffled run starts from channels never published.
int g_run = 0;

class ActionFeedbackTest : public ::testing::Test {
protected:
    // The fixture is built anew for every test, so the number rises before the body runs and stays
    // the same throughout it.
    ActionFeedbackTest() { ++g_run; }
};

// Equal arguments give equal keys within one test: in run 1, "dup" becomes the sender "dup#1".
// Calling this outside a test body would use another run's number.
ActionStateInfo Key(const wchar_t* sender, ActionStateType type, const wchar_t* method = L"m")
{
    return ActionStateInfo(std::wstring(sender) + L"#" + std::to_wstring(g_run), type, method);
}

} // namespace

TEST_F(ActionFeedbackTest, DuplicateStatesAreFiltered)
{
    Consumer a, b;
    const auto key = Key(L"dup", kCheck);
    a.RegisterActionSignal(key);
    b.RegisterActionSignal(key);
    ActionState::Signal(key, 1);
    ActionState::Signal(key, 1);
    ActionState::Signal(key, 0);
    EXPECT_EQ(a.seen, (Lines{L"dup/m=1", L"dup/m=0"}));
    EXPECT_EQ(b.seen, a.seen);
}

TEST_F(ActionFeedbackTest, LateConsumerGetsLastValueReplayed)
{
    const auto key = Key(L"replay", kVisible);
    Consumer early;
    early.RegisterActionSignal(key);
    // A channel that was never published has no value to replay.
    EXPECT_TRUE(early.seen.empty());

    ActionState::Signal(key, 3);
    Consumer late;
    late.RegisterActionSignal(key);
    EXPECT_EQ(late.seen, (Lines{L"replay/m=3"}));
    EXPECT_EQ(early.seen, (Lines{L"replay/m=3"})) << "the replay goes to the registering consumer only";

    // A second registration connects once but replays again.
    late.RegisterActionSignal(key);
    ActionState::Signal(key, 4);
    // The second 3 is the replay for the repeated registration. The 4 appears once; two
    // connections would have delivered it twice.
    EXPECT_EQ(late.seen, (Lines{L"replay/m=3", L"replay/m=3", L"replay/m=4"}));
}

TEST_F(ActionFeedbackTest, KeysOfTheWrongKindAreIgnored)
{
    Consumer consumer;
    const auto textKey = Key(L"kinds", kText);
    const auto stateKey = Key(L"kinds", kCheck);
    const auto noneKey = Key(L"kinds", ActionStateType(-1));
    consumer.RegisterActionSignal(textKey);
    consumer.RegisterActionSignal(stateKey);
    consumer.RegisterActionSignal(noneKey);

    // Each call mismatches its key: a state for a text key, a text for a state key, and a state
    // for a key of type -1.
    ActionState::Signal(textKey, 1);
    ActionState::Signal(stateKey, L"label", L"value");
    ActionState::Signal(noneKey, 1);
    EXPECT_TRUE(consumer.seen.empty());

    // A type -1 key is never published, so a later registration replays nothing.
    Consumer late;
    late.RegisterActionSignal(noneKey);
    EXPECT_TRUE(late.seen.empty());
}

TEST_F(ActionFeedbackTest, TextsAndTheirOverloads)
{
    Consumer consumer;
    const auto key = Key(L"texts", kText);
    consumer.RegisterActionSignal(key);
    ActionState::Signal(key, std::wstring(L"Depth"), std::wstring(L"4 cm"));
    ActionState::Signal(key, L"Depth", L"4 cm");
    ActionState::Signal(key, L"Depth", L"5 cm");
    ActionState::Signal(key, L"Depth", -12);
    ActionState::Signal(key, std::wstring(L"Gain"), 0);
    ActionState::Signal(key, L"Gain", static_cast<const wchar_t*>(nullptr));
    // Six calls give five lines. The second repeats "4 cm" through the overload for plain pointers
    // and is dropped, so texts are compared by content. Integers arrive as decimal text, and a
    // null value arrives as empty text.
    EXPECT_EQ(consumer.seen,
              (Lines{L"texts/m=Depth:4 cm", L"texts/m=Depth:5 cm", L"texts/m=Depth:-12", L"texts/m=Gain:0",
                     L"texts/m=Gain:"}));
}

TEST_F(ActionFeedbackTest, KeysDifferingOnlyInMethodAreIndependent)
{
    Consumer first, second;
    const auto a = Key(L"methods", kCheck, L"A");
    const auto b = Key(L"methods", kCheck, L"B");
    first.RegisterActionSignal(a);
    second.RegisterActionSignal(b);
    ActionState::Signal(a, 1);
    ActionState::Signal(b, 1);
    ActionState::Signal(b, 2);
    // The state 1 sent to B is no repeat of the 1 sent to A, as each method has its own last
    // value.
    EXPECT_EQ(first.seen, (Lines{L"methods/A=1"}));
    EXPECT_EQ(second.seen, (Lines{L"methods/B=1", L"methods/B=2"}));

    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(Key(L"methods", kCheck, L"") < Key(L"methods", kCheck, L"A")) << "a prefix sorts first";
    EXPECT_TRUE(Key(L"Z", kVisible) < Key(L"a", kCheck)) << "sender before type, capitals first";
    // Types compare as signed numbers, so -1 sorts before 0.
    EXPECT_TRUE(Key(L"s", ActionStateType(-1)) < Key(L"s", kText));
    // A key must not be less than itself, which ordered containers such as std::map require of
    // their ordering.
    EXPECT_FALSE(a < a);
}

TEST_F(ActionFeedbackTest, ConstructorsAndReset)
{
    const std::wstring sender = L"Package";
    const ActionStateInfo forms[] = {
        ActionStateInfo(sender, kCheck, std::wstring(L"Generic")), ActionStateInfo(sender, kCheck, L"Generic"),
        ActionStateInfo(sender, kCheck, "Generic"),                ActionStateInfo(L"Package", kCheck, "Generic"),
        ActionStateInfo(L"Package", kCheck, L"Generic"),
        ActionStateInfo(L"Package", kCheck, std::wstring(L"Generic")),
    };
    for (const auto& key : forms)
        EXPECT_EQ(key, forms[0]);
    // A key built without a method has an empty one, not a default name.
    EXPECT_EQ(ActionStateInfo(L"Package", kCheck).method, L"");
    EXPECT_EQ(ActionStateInfo(sender, kCheck).sender, L"Package");
    // The narrow method is Windows-1252.
    EXPECT_EQ(ActionStateInfo(L"s", kCheck, "\xE9t\xE9").method, L"\u00E9t\u00E9");

    ActionStateInfo key = forms[0];
    key.Reset();
    EXPECT_EQ(key, ActionStateInfo());
    EXPECT_EQ(key.type, -1);
}

TEST_F(ActionFeedbackTest, LoadReadsTheFeedbackAttributes)
{
    kvzXMLFile file;
    ASSERT_TRUE(file.open((kvztest::dataFolder() / "actions" / "feedback.xml").wstring(), true));
    kvzXMLNode node = file.getRootElement().getFirstChild();

    // Rows that do not load leave sender and method null. The loop builds a key from them only
    // when `loads` is true, since a std::wstring must not be made from a null pointer.
    struct Expected {
        bool loads;
        const wchar_t* sender;
        int type;
        const wchar_t* method;
    };
    const Expected rows[] = {
        {true, L"Zone A", 1, L"Generic"},
        {true, L"", -1, L""},
        {false, nullptr, 0, nullptr},             // feedback="0"
        {false, nullptr, 0, nullptr},             // feedback="off"
        {true, L"Zone A", -1, L""},               // "Check" is not a type name
        {true, L"User Modes", 4, L"Measurements"} // feedback=" 2"
    };
    int row = 0;
    for (const Expected& expected : rows) {
        // Stops the test if the file has fewer nodes than the table has rows; the two are matched
        // purely by order.
        ASSERT_TRUE(node.isValid()) << "row " << row;
        // Starting from a filled key tests both outcomes: a failed Load must leave all three
        // fields alone, and a successful one must replace them even with an empty sender and
        // method.
        ActionStateInfo key(L"unchanged", kVisible, L"x");
        EXPECT_EQ(key.Load(node), expected.loads) << "row " << row;
        if (expected.loads)
            EXPECT_EQ(key, ActionStateInfo(expected.sender, ActionStateType(expected.type), expected.method))
                << "row " << row;
        else
            EXPECT_EQ(key, ActionStateInfo(L"unchanged", kVisible, L"x")) << "row " << row;
        ++node;
        ++row;
    }
    ActionStateInfo key;
    EXPECT_FALSE(key.Load(kvzXMLNode()));
}

TEST_F(ActionFeedbackTest, StatePublishedFromInsideAConsumerIsDeliveredAfterwards)
{
    const auto key = Key(L"nested", kCheck);
    Consumer first, second;
    first.RegisterActionSignal(key);
    second.RegisterActionSignal(key);
    // The first consumer corrects every 1 to 2 while the emission of 1 runs.
    first.onState = [&](const ActionStateInfo& k, int state) {
        if (state == 1)
            ActionState::Signal(k, 2);
    };
    ActionState::Signal(key, 1);
    EXPECT_EQ(first.seen, (Lines{L"nested/m=1", L"nested/m=2"}));
    // Both consumers see 1 before 2, because the nested 2 waits until the emission of 1 is done.
    // Delivered at once, it would reach the second consumer ahead of the 1. The hook ignores 2, so
    // the chain ends there.
    EXPECT_EQ(second.seen, (Lines{L"nested/m=1", L"nested/m=2"}));

    // Changed and changed back within one emission: nothing new to deliver.
    first.seen.clear();
    second.seen.clear();
    first.onState = [&](const ActionStateInfo& k, int state) {
        // The value goes from 5 to 6 and back to 5 while 5 is being delivered. Only the value left
        // at the end is compared with the one just sent, so the 6 reaches nobody and no second 5
        // follows.
        if (state == 5) {
            ActionState::Signal(k, 6);
            ActionState::Signal(k, 5);
        }
    };
    ActionState::Signal(key, 5);
    EXPECT_EQ(first.seen, (Lines{L"nested/m=5"}));
    EXPECT_EQ(second.seen, (Lines{L"nested/m=5"}));

    Consumer late;
    late.RegisterActionSignal(key);
    EXPECT_EQ(late.seen, (Lines{L"nested/m=5"}));
}

TEST_F(ActionFeedbackTest, DestroyedConsumerStopsAtOnceAndChannelKeepsValue)
{
    const auto key = Key(L"destroy", kCheck);
    Consumer keep;
    keep.RegisterActionSignal(key);
    {
        // This consumer never unregisters explicitly; its destruction at the end of the block must
        // disconnect it, or the next Signal would call a dead object.
        Consumer gone;
        gone.RegisterActionSignal(key);
        ActionState::Signal(key, 1);
        EXPECT_EQ(gone.seen.size(), 1u);
    }
    ActionState::Signal(key, 2);
    EXPECT_EQ(keep.seen, (Lines{L"destroy/m=1", L"destroy/m=2"}));
    Consumer late;
    late.RegisterActionSignal(key);
    // Only the last value is kept for replay, so the earlier 1 does not appear.
    EXPECT_EQ(late.seen, (Lines{L"destroy/m=2"}));
}

TEST_F(ActionFeedbackTest, ConsumerOfAnotherLibraryRegisteredWhileItLoaded)
{
    // Published and registered during that library's static initialisation.
    EXPECT_EQ(StaticConsumerFirstState(), 1);
    // The library's channel has a fixed sender, so its count and value carry over when the test is
    // repeated. The checks are therefore relative to what is found here.
    const int before = StaticConsumerStateCount();
    ASSERT_GE(before, 1);
    // Adding 6 to the last state gives a different value on every run, so the channel cannot drop
    // it as a repeat.
    const int next = StaticConsumerLastState() + 6;
    ActionState::Signal(ActionStateInfo(kStaticFeedbackSender, kCheck, L"Generic"), next);
    EXPECT_EQ(StaticConsumerStateCount(), before + 1);
    EXPECT_EQ(StaticConsumerLastState(), next);
}

TEST_F(ActionFeedbackTest, TextPublishedFromInsideAConsumerIsDeliveredAfterwards)
{
    // The base class records the text first, then "raw" is answered with "cooked". As "cooked"
    // triggers nothing, the exchange ends after one step.
    struct Relabel : Consumer {
        void OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value) override
        {
            Consumer::OnActionText(key, label, value);
            if (value == L"raw")
                ActionState::Signal(key, label, L"cooked");
        }
    } relabel;
    Consumer other;
    const auto key = Key(L"nestedText", kText);
    relabel.RegisterActionSignal(key);
    other.RegisterActionSignal(key);
    ActionState::Signal(key, L"Mode", L"raw");
    const Lines expected{L"nestedText/m=Mode:raw", L"nestedText/m=Mode:cooked"};
    // The order is the same for both, although the one that publishes is registered first: the
    // nested text waits until "raw" has reached everyone.
    EXPECT_EQ(relabel.seen, expected);
    EXPECT_EQ(other.seen, expected);
}

TEST_F(ActionFeedbackTest, PublishingForAnotherKeyFromInsideAConsumerSkipsOnlyThatConsumer)
{
    const auto first = Key(L"crossKey", kCheck, L"first");
    const auto second = Key(L"crossKey", kCheck, L"second");
    Consumer publisher, watcher;
    publisher.RegisterActionSignal(first);
    publisher.RegisterActionSignal(second);
    watcher.RegisterActionSignal(second);
    publisher.onState = [&](const ActionStateInfo& key, int state) {
        // Reacts to the first key only, as this consumer is registered for both and would
        // otherwise answer its own publication if it were called for it.
        if (key == first)
            ActionState::Signal(second, state * 10);
    };
    ActionState::Signal(first, 1);
    // The publisher's state slot is still running, so it is not called for
    // its own publication; the others are, and the value is kept.
    EXPECT_EQ(publisher.seen, (Lines{L"crossKey/first=1"}));
    EXPECT_EQ(watcher.seen, (Lines{L"crossKey/second=10"}));
    // A late registration reads the channel's stored value: 1 * 10 = 10 was kept although the
    // publisher itself missed it.
    Consumer late;
    late.RegisterActionSignal(second);
    EXPECT_EQ(late.seen, (Lines{L"crossKey/second=10"}));
}
