/*
 * Drives the static dispatch of IActionHandler with handlers that record every action reaching
 * them. Constructing a handler registers it for its type and destroying it unregisters it, so the
 * tests steer the routing through the scopes of local objects. The registrations and the tick
 * source are process-wide state, and the fixture swaps in a fake clock for each of its tests. The
 * last two tests use handlers living in another shared library and do without the fixture.
 */
#include "actions/IActionHandler.h"
#include "actions/TickCount.h"
#include "StaticLibrary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Received {
    int action;
    int param1;
    int param2;
    bool operator==(const Received&) const = default;
};

class RecordingHandler : public IActionHandler {
public:
    explicit RecordingHandler(ActionType type, bool active = true) : IActionHandler(type), m_active(active) {}
    // Copies the recorded actions too, so a copy starts with the history of its source.
    RecordingHandler(const RecordingHandler& other) = default;
    ~RecordingHandler() override = default;

    std::vector<Received> received;

protected:
    void HandleAction(int action, int param1, int param2) override { received.push_back({action, param1, param2}); }
    bool HandlerActive() override { return m_active; }

private:
    bool m_active;
};

// Keeps its value from one test to the next, so a test that reads elapsed time sets it first. Its
// 32 bits are what the wrap test relies on.
uint32_t g_tick = 0;
uint32_t FakeTick()
{
    return g_tick;
}

class ActionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { TickCount::SetSource(&FakeTick); }
    void TearDown() override { TickCount::SetSource(nullptr); }
};

constexpr ActionType kZone = ActionType(1);
constexpr ActionType k3D = ActionType(2);
constexpr ActionType kReport = ActionType(4);

} // namespace

TEST_F(ActionHandlerTest, LaterHandlerReplacesEarlierAndRemovalIsPerObject)
{
    // Held by pointer because it has to die before the handler declared after it; plain locals are
    // destroyed in the reverse order.
    auto first = std::make_unique<RecordingHandler>(kReport);
    IActionHandler::HandleAction(kReport, 1, 2, 3);
    RecordingHandler second(kReport);
    IActionHandler::HandleAction(kReport, 4, 5, 6);
    EXPECT_EQ(first->received, (std::vector<Received>{{1, 2, 3}}));
    EXPECT_EQ(second.received, (std::vector<Received>{{4, 5, 6}}));

    // Destroying the replaced handler leaves its successor registered.
    first.reset();
    IActionHandler::HandleAction(kReport, 7, 0, 0);
    // The two entries are {4, 5, 6} and {7, 0, 0}. Had the first handler's destructor cleared the
    // whole type, action 7 would be lost and the size would stay 1.
    EXPECT_EQ(second.received.size(), 2u);

    {
        RecordingHandler copy(second);
        IActionHandler::HandleAction(kReport, 8, 0, 0);
        EXPECT_EQ(copy.received.size(), 2u) << "a copy is not registered";
        EXPECT_EQ(second.received.size(), 3u);
    }
    // The copy's destructor has run by now, and it must not have removed the registration of the
    // object it was copied from.
    IActionHandler::HandleAction(kReport, 9, 0, 0);
    EXPECT_EQ(second.received.back(), (Received{9, 0, 0}));
}

TEST_F(ActionHandlerTest, DestroyedHandlerLeavesTypeWithoutHandler)
{
    std::vector<Received> seen;
    {
        RecordingHandler handler(kReport);
        IActionHandler::HandleAction(kReport, 1, 0, 0);
        // Copied out while the handler still exists, as its vector dies with it.
        seen = handler.received;
    }
    // Nobody receives this; it must not reach the destroyed object.
    IActionHandler::HandleAction(kReport, 2, 0, 0);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ActionHandlerTest, ZoneActionsGoToActive3DHandlerAsCommands)
{
    RecordingHandler zone(kZone);

    // No 3-D handler: "Zoom Inc" stays a zone action.
    IActionHandler::HandleAction(kZone, 20, 11, 12);
    EXPECT_EQ(zone.received, (std::vector<Received>{{20, 11, 12}}));

    {
        RecordingHandler inactive(k3D, false);
        IActionHandler::HandleAction(kZone, 20, 1, 2);
        EXPECT_TRUE(inactive.received.empty());
        EXPECT_EQ(zone.received.back(), (Received{20, 1, 2}));
        // The activity test applies only to the re-route.
        IActionHandler::HandleAction(k3D, 5, 6, 7);
        EXPECT_EQ(inactive.received, (std::vector<Received>{{5, 6, 7}}));
    }

    RecordingHandler active(k3D, true);
    // Drops the two entries from the steps above, so that the final comparison shows just what the
    // zone handler gets beside an active 3-D handler.
    zone.received.clear();
    IActionHandler::HandleAction(kZone, 20, 11, 12);  // Zoom Inc -> 3-D Zoom Inc
    IActionHandler::HandleAction(kZone, 242, -1, 99); // Pict Rotate CCW
    IActionHandler::HandleAction(kZone, 22, 3, 4);    // Zoom Reset has no counterpart
    // Ids are translated, 20 to 79 and 242 to 196, while both parameters pass unchanged, negative
    // ones included.
    EXPECT_EQ(active.received, (std::vector<Received>{{79, 11, 12}, {196, -1, 99}}));
    EXPECT_EQ(zone.received, (std::vector<Received>{{22, 3, 4}}));
}

TEST_F(ActionHandlerTest, UnknownTypesOnlyTouchTheLastActionTime)
{
    RecordingHandler zone(kZone);
    // 9 and -1 lie outside the nine types 0 to 8; 7 is one of them but has no handler here.
    for (int type : {9, -1, 7}) {
        g_tick = 1000;
        IActionHandler::UserActivity();
        g_tick = 5000;
        IActionHandler::HandleAction(ActionType(type), 20, 0, 0);
        // 0 means the action itself moved the time to 5000; otherwise 4000 would have passed since
        // UserActivity().
        EXPECT_EQ(IActionHandler::TimeSinceLastAction(), 0) << "type " << type;
    }
    EXPECT_TRUE(zone.received.empty());
}

TEST_F(ActionHandlerTest, TimeSinceLastActionAcrossTheTickWrap)
{
    g_tick = 0xFFFFFF00u;
    IActionHandler::UserActivity();
    g_tick = 0x00000100u;
    // Unsigned subtraction carries over the wrap: 0x100 - 0xFFFFFF00 is 256 + 256 = 512 modulo
    // 2^32.
    EXPECT_EQ(IActionHandler::TimeSinceLastAction(), 512);

    g_tick = 0xFFFFFFF0u;
    IActionHandler::HandleAction(ActionType(7), 0, 0, 0);
    g_tick = 0x10u;
    EXPECT_EQ(IActionHandler::TimeSinceLastAction(), 32);
}

TEST(StaticHandlerLibraryTest, HandlerBuiltWhileItsLibraryLoadsIsRegistered)
{
    // The handler is a static object of another shared library; it
    // registered for type 5 before main ran.
    const int before = StaticPatientHandlerCount();
    IActionHandler::HandleAction(ActionType(5), 3, 0, 0);
    IActionHandler::HandleAction(ActionType(5), 4, 0, 0);
    EXPECT_EQ(StaticPatientHandlerCount(), before + 2);
    EXPECT_EQ(StaticPatientHandlerLastAction(), 4);
}

TEST(StaticHandlerLibraryTest, HandlerDestroyedAtExitByAnotherLibrary)
{
    // Unregisters only when the process exits, from a static destructor that
    // runs after this library's own; the sanitizers check that exit.
    StaticLibraryKeepHandlerUntilExit(ActionType(6));
    IActionHandler::HandleAction(ActionType(6), 0, 0, 0);
    // The count starts at 0 with the handler built above; -1 would mean that the library holds
    // none.
    EXPECT_EQ(StaticKeptHandlerCount(), 1);
}
