/*
 * Exercises cSignal and cSlot: a slot binds an object to one of its member functions, and a signal
 * calls its connected slots in turn while a combiner folds their results. A link is recorded on
 * both sides, so connecting, disconnecting or destroying one end shows in the peers() of the
 * other. A call may also be held back, by a different argument count, by re-entry or by a minimum
 * interval, and then a substitute value is returned. The tests tell these cases apart by choosing
 * different numbers for each.
 */
#include "actions/cSigSlot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records which of its members ran, in order.
struct Recorder {
    std::vector<std::string> calls;

    void none() { calls.push_back("none"); }
    void one(int a) { calls.push_back("one " + std::to_string(a)); }
    void two(int a, int b) { calls.push_back("two " + std::to_string(a) + " " + std::to_string(b)); }
    void three(int a, int b, int c)
    {
        calls.push_back("three " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
};

using IntSignal = cSignal<void, int, int, int>;
using IntSlot = cSlot<Recorder, void, int, int, int>;

// Several objects write to one shared vector, so it shows the order across slots and not just the
// calls of each.
struct Tagged {
    std::vector<char>* order;
    char tag;
    void hit(int) { order->push_back(tag); }
};

using TagSlot = cSlot<Tagged, void, int>;

double g_now = 0;
double FakeNow()
{
    return g_now;
}

} // namespace

TEST(SignalSlotTest, EmissionCallsEachSlotWithItsOwnArity)
{
    Recorder recorder;
    IntSignal signal;
    // All three share one type although their functions take two, three and no arguments; the
    // function given to bind() decides the arity.
    IntSlot slotTwo, slotThree, slotNone;
    slotTwo.bind(&recorder, &Recorder::two);
    slotThree.bind(&recorder, &Recorder::three);
    slotNone.bind(&recorder, &Recorder::none);
    signal.connect(&slotThree);
    signal.connect(&slotTwo);
    signal.connect(&slotNone);

    // Only the slot bound to a two-argument member answers a two-argument
    // emission; the others are skipped and the emission goes on.
    signal(4, 5);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"two 4 5"}));

    recorder.calls.clear();
    signal(1, 2, 3);
    signal();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"three 1 2 3", "none"}));
    EXPECT_EQ(slotTwo.arity(), 2);
}

TEST(SignalSlotTest, ResultsOfSlotsAndCombiner)
{
    struct Answer {
        int value;
        int get(int x) { return value + x; }
    } first{10}, second{20};
    cSignal<int, int> signal(-1);
    cSlot<Answer, int, int> slotA, slotB;
    slotA.bind(&first, &Answer::get);
    slotB.bind(&second, &Answer::get);
    signal.connect(&slotA);
    signal.connect(&slotB);

    // Called directly, a slot returns its function's result, here 10 + 1.
    EXPECT_EQ(slotA(1), 11);
    // The default combiner keeps the starting result whatever the slots return.
    signal.m_result = 7;
    EXPECT_EQ(signal(1), 7);

    // Static so that the lambda below can use it without a capture; cleared because it would
    // otherwise keep values when the test is repeated in one process.
    static std::vector<int> seen;
    seen.clear();
    signal.m_combiner = [](int* accumulated, int one) {
        seen.push_back(one);
        *accumulated += one;
        return false; // stop after the first slot
    };
    // The sum starts from m_result, 7, and the first slot adds 10 + 2. Going on to the second slot
    // would have added 22 more.
    EXPECT_EQ(signal(2), 7 + 12);
    EXPECT_EQ(seen, (std::vector<int>{12}));

    // A slot called with another arity than its function's yields the empty result.
    EXPECT_EQ(slotA(), 0);
}

TEST(SignalSlotTest, ConnectRefusals)
{
    Recorder recorder;
    IntSignal signal, otherSignal;
    IntSlot slot, otherSlot, unbound;
    slot.bind(&recorder, &Recorder::one);
    otherSlot.bind(&recorder, &Recorder::one);

    signal.connect(&slot);
    signal.connect(&slot);
    // Linking the same pair again, from either end, must not add a second entry, or one emission
    // would call the slot twice.
    slot.connect(&signal);
    EXPECT_EQ(signal.peers().size(), 1u);
    EXPECT_EQ(slot.peers().size(), 1u);

    // Two signals, two slots, a signal with itself, an unbound slot and a null pointer are all
    // refused, and a refusal leaves the peers of both sides as they were.
    signal.connect(&otherSignal);
    slot.connect(&otherSlot);
    signal.connect(&signal);
    signal.connect(&unbound);
    unbound.connect(&signal);
    signal.connect(nullptr);
    EXPECT_EQ(signal.peers().size(), 1u);
    EXPECT_TRUE(otherSignal.peers().empty());
    EXPECT_TRUE(otherSlot.peers().empty());
    EXPECT_TRUE(unbound.peers().empty());

    // A slot bound to a null object or function stays unusable.
    unbound.bind(nullptr, &Recorder::one);
    EXPECT_FALSE(unbound.isValid());
    EXPECT_STREQ(unbound.name(), "Uninitialized-Slot");
    // The cast selects the one-argument form of bind(), as a bare nullptr does not say which arity
    // is meant.
    unbound.bind(&recorder, static_cast<IntSlot::Function1>(nullptr), "named");
    EXPECT_FALSE(unbound.isValid());
    EXPECT_STREQ(unbound.name(), "Uninitialized-Slot");
    // A failed bind() is not final: the same slot becomes usable, and takes its name, once both
    // object and function are given.
    unbound.bind(&recorder, &Recorder::one, "named");
    EXPECT_TRUE(unbound.isValid());
    EXPECT_STREQ(unbound.name(), "named");
    EXPECT_STREQ(slot.name(), "NoName-Slot");
    EXPECT_STREQ(signal.name(), "NoName-Signal");
}

TEST(SignalSlotTest, CallOrderFollowsConnection)
{
    std::vector<char> order;
    Tagged a{&order, 'a'}, b{&order, 'b'}, c{&order, 'c'}, d{&order, 'd'};
    TagSlot sa, sb, sc, sd;
    sa.bind(&a, &Tagged::hit);
    sb.bind(&b, &Tagged::hit);
    sc.bind(&c, &Tagged::hit);
    sd.bind(&d, &Tagged::hit);
    cSignal<void, int> signal;
    signal.connect(&sa, true);
    signal.connect(&sb, true);
    signal.connect(&sc, true);
    // With false the slot goes to the front, with true to the back, so d runs first although it
    // was connected last.
    signal.connect(&sd, false);
    signal(0);
    EXPECT_EQ(order, (std::vector<char>{'d', 'a', 'b', 'c'}));
}

TEST(SignalSlotTest, SlotConnectedDuringEmissionIsCalledInIt)
{
    std::vector<char> order;
    cSignal<void, int> signal;
    Tagged late{&order, 'l'};
    TagSlot lateSlot;
    lateSlot.bind(&late, &Tagged::hit);

    // Connects another slot while the signal is calling this one. The emission has to walk the
    // live list and keep its place when the list grows; walking a copy made at the start would
    // record only 'c'.
    struct Connector {
        cSignal<void, int>* signal;
        TagSlot* slot;
        std::vector<char>* order;
        void hit(int)
        {
            order->push_back('c');
            signal->connect(slot, true);
        }
    } connector{&signal, &lateSlot, &order};
    cSlot<Connector, void, int> connectorSlot;
    connectorSlot.bind(&connector, &Connector::hit);
    signal.connect(&connectorSlot);

    signal(1);
    EXPECT_EQ(order, (std::vector<char>{'c', 'l'}));
}

TEST(SignalSlotTest, ReentryReturnsStoredResultAndCallsNothing)
{
    // Emits the signal again from inside its own slot, at depth 0 only. Without the guard against
    // re-entry the inner emission would reach this function a second time and calls would be 2.
    struct Echo {
        cSignal<int, int>* signal = nullptr;
        int calls = 0;
        int inner = 0;
        int hit(int depth)
        {
            ++calls;
            if (depth == 0)
                inner = (*signal)(1);
            return 0;
        }
    } echo;
    cSignal<int, int> signal(42);
    echo.signal = &signal;
    cSlot<Echo, int, int> slot(-5);
    slot.bind(&echo, &Echo::hit);
    signal.connect(&slot);

    // The outer emission returns m_result, which is left unset here, while the 42 given to the
    // constructor comes back only from the inner, refused emission.
    EXPECT_EQ(signal(0), 0);
    EXPECT_EQ(echo.calls, 1);
    EXPECT_EQ(echo.inner, 42);

    // A slot reached again while its function runs returns its own stored result.
    struct SelfCaller {
        cSlot<SelfCaller, int, int>* slot = nullptr;
        int inner = 0;
        int hit(int depth)
        {
            if (depth == 0)
                inner = (*slot)(1);
            return 3;
        }
    } self;
    cSlot<SelfCaller, int, int> selfSlot(-5);
    self.slot = &selfSlot;
    selfSlot.bind(&self, &SelfCaller::hit);
    EXPECT_EQ(selfSlot(0), 3);
    EXPECT_EQ(self.inner, -5);
}

TEST(SignalSlotTest, MinimumIntervalThrottlesAndRestarts)
{
    struct Counter {
        int calls = 0;
        int hit(int) { return ++calls; }
    } counter;
    cSlot<Counter, int, int> slot;
    slot.bind(&counter, &Counter::hit);
    slot.setTimeSource(&FakeNow);
    slot.setMinInterval(100, -1);

    // The first call passes although the clock is far from 0: the last
    // attempt starts at 0.
    struct Step {
        double at;
        int expected;
    };
    const double start = 1.7e12;
    // A refused call restarts the interval too. At 120 the last success is 120 ms old, but the
    // attempt at 60 is only 60 ms old, so the call is refused; at 250 the gap since 120 is 130 ms
    // and it passes.
    const Step steps[] = {{0, 1}, {60, -1}, {120, -1}, {250, 2}};
    for (const Step& step : steps) {
        g_now = start + step.at;
        EXPECT_EQ(slot(0), step.expected) << "at " << step.at << " ms";
    }

    // A signal throttles its emissions the same way.
    cSignal<int, int> signal;
    signal.setTimeSource(&FakeNow);
    signal.setMinInterval(100, -9);
    // Makes a passed emission, 1, distinguishable from a refused one, -9, without any slot
    // connected.
    signal.m_result = 1;
    g_now = start;
    EXPECT_EQ(signal(0), 1);
    g_now = start + 99;
    EXPECT_EQ(signal(0), -9);
    // Exactly 100 ms after the refused attempt at 99, so a gap equal to the interval is enough.
    g_now = start + 199;
    EXPECT_EQ(signal(0), 1);
}

TEST(SignalSlotTest, DestroyingEitherSideUnlinks)
{
    Recorder recorder;
    IntSignal signal;
    IntSlot keep;
    keep.bind(&recorder, &Recorder::one);
    signal.connect(&keep);
    {
        IntSlot gone;
        gone.bind(&recorder, &Recorder::one);
        signal.connect(&gone);
        EXPECT_EQ(signal.peers().size(), 2u);
    }
    EXPECT_EQ(signal.peers().size(), 1u);
    signal(8);
    // A single entry shows that the emission no longer reaches the destroyed slot, which was bound
    // to the same recorder.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"one 8"}));

    IntSlot lonely;
    lonely.bind(&recorder, &Recorder::one);
    {
        IntSignal other;
        other.connect(&keep);
        // This slot has no other signal, so its peers must end up empty, while keep only loses one
        // of its two.
        other.connect(&lonely);
        EXPECT_EQ(keep.peers().size(), 2u);
    }
    EXPECT_EQ(keep.peers().size(), 1u);
    EXPECT_TRUE(lonely.peers().empty());

    signal.disconnectAll();
    EXPECT_TRUE(signal.peers().empty());
    EXPECT_TRUE(keep.peers().empty());
}

TEST(SignalSlotTest, VirtualMemberIsCalledThroughTheObject)
{
    struct Base {
        virtual ~Base() = default;
        virtual int which() { return 1; }
    };
    struct Derived : Base {
        int which() override { return 2; }
    } derived;
    cSlot<Base, int> slot;
    // A pointer to a virtual member dispatches on the object's real type, so the override runs and
    // gives 2.
    slot.bind(&derived, &Base::which);
    cSignal<int> signal;
    static int last = 0;
    signal.m_combiner = [](int*, int one) {
        last = one;
        return true;
    };
    signal.connect(&slot);
    signal();
    EXPECT_EQ(last, 2);
}
