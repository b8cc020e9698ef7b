// Before Qt's headers, as the display fixture asks.
#include "display/DisplayFixture.h"

#include "ZoneFixture.h"

#include "Zones/CZoneDateTime.h"
#include "platform/DateTime.h"
#include "platform/MultimediaTimers.h"
#include "platform/UserLocale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// A clock that the test turns: timers are kept and fired on demand.
class HandTimers : public platform::ITimerService {
public:
    struct Timer {
        unsigned delay;
        bool periodic;
        Callback callback;
    };
    // Ids start at 1 because the counter is raised first, which leaves 0 free to mean that no
    // timer is running. The second argument is ignored, and nothing fires unless a test calls the
    // stored callback.
    unsigned setEvent(unsigned delayMs, unsigned, Callback callback, bool periodic) override
    {
        timers[++last] = {delayMs, periodic, std::move(callback)};
        return last;
    }
    bool killEvent(unsigned id) override
    {
        killed.push_back(id);
        // erase() returns how many entries it removed, so an unknown or already killed id gives
        // false.
        return timers.erase(id) != 0;
    }
    std::map<unsigned, Timer> timers;
    std::vector<unsigned> killed;
    unsigned last = 0;
};

SYSTEMTIME zoneTestClock()
{
    // The third field is the weekday, so 6 is Saturday and 19 is the day of the month. The hour of
    // 16 tells 12-hour from 24-hour formats.
    return SYSTEMTIME{2026, 12, 6, 19, 16, 31, 7, 0};
}

SYSTEMTIME zoneTestBrokenClock()
{
    // Month 13 and day 40 do not exist, so no valid date can be made from this.
    return SYSTEMTIME{2026, 13, 0, 40, 16, 31, 7, 0};
}

// Notes the threads its updates and drawing run on.
class ThreadNotingZone : public CZoneDateTime {
public:
    using CZoneDateTime::CZoneDateTime;
    void Draw(CDC* dc) override
    {
        note();
        ++draws;
        CZoneDateTime::Draw(dc);
    }
    std::atomic<int> updates{0};
    std::atomic<int> draws{0};
    // Once set it stays set, so a single call on a wrong thread is still seen at the end of a
    // test. It is atomic, like the counters, because such a call would come from another thread.
    std::atomic<bool> elsewhere{false};

protected:
    void UpdateZone(bool force) override
    {
        note();
        ++updates;
        CZoneDateTime::UpdateZone(force);
    }

private:
    void note()
    {
        if (std::this_thread::get_id() != gui)
            elsewhere = true;
    }
    // Taken when the zone is constructed, so the zone must be created on the thread that is meant
    // to update and draw it.
    std::thread::id gui = std::this_thread::get_id();
};

class DateTimeZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        // A static pointer to a fixture member: it has to be reset in TearDown(), or it would
        // dangle once this test's fixture is gone.
        CZone::m_systemvariables = &freeze;
        load(zoneEntry(R"(id="c" name="Clock" type="Date Time" container="0")",
                       standardVariables() + R"(<variable id="zd is date" type="integer" value="0"/>
)"));
        setRect(0, CRect(0, 0, 120, 20));
    }
    void TearDown() override
    {
        // Runs before the statics are reset, so that a zone destroyed here can still reach the
        // timer service that holds its timer.
        ZoneTest::TearDown();
        CZone::m_systemvariables = nullptr;
        CZoneDateTime::SetTimerService(nullptr);
        COleDateTime::SetClock(nullptr);
        UserLocale::SetLocale("");
    }

    display_test::Freeze freeze;
    HandTimers hand;
};

} // namespace

TEST_F(DateTimeZoneTest, TheTimerRunsWhileLiveAndGoesWithFreezingAndTheWindow)
{
    CZoneDateTime::SetTimerService(&hand);
    auto* clock = make<CZoneDateTime>(0);
    clock->Update(true);
    ASSERT_EQ(hand.timers.size(), 1u);
    EXPECT_EQ(hand.timers.begin()->second.delay, 1000u);
    EXPECT_TRUE(hand.timers.begin()->second.periodic);
    EXPECT_EQ(clock->GetTimer(), hand.last);
    clock->Update(false);
    EXPECT_EQ(hand.last, 1u); // one timer at a time

    freeze.set(true);
    clock->Update(false);
    EXPECT_EQ(clock->GetTimer(), 0u);
    EXPECT_TRUE(hand.timers.empty());
    freeze.set(false);
    clock->Update(false);
    // The frozen zone gave up its timer, so this is a new one with a new id.
    ASSERT_EQ(hand.timers.size(), 1u);

    zones.clear(); // destroys the window
    EXPECT_TRUE(hand.timers.empty());

    setInt(0, "zd is date", 1);
    make<CZoneDateTime>(0)->Update(true);
    ASSERT_EQ(hand.timers.size(), 1u);
    // A date changes far less often than a time, so the delay is 3000000 ms, or 50 minutes,
    // instead of one second.
    EXPECT_EQ(hand.timers.begin()->second.delay, 3000000u);
}

TEST_F(DateTimeZoneTest, ATickIsHandedToTheWindowsThread)
{
    CZoneDateTime::SetTimerService(&hand);
    zones.emplace_back(new ThreadNotingZone(entry(0).info));
    auto* clock = static_cast<ThreadNotingZone*>(zones.back().get());
    ASSERT_TRUE(clock->Create(&entry(0).variables));
    clock->Update(true);
    // Read after Update(true), which itself counts as an update.
    const int before = clock->updates;
    const auto tick = hand.timers.begin()->second.callback;
    // The callback runs on a thread of its own, as a real timer's would. Joining it first means
    // the tick has finished before the count is compared, while the Qt loop has not yet run.
    std::thread timerThread([&] { tick(1); });
    timerThread.join();
    EXPECT_EQ(clock->updates, before); // not on the timer's thread
    ASSERT_TRUE(runQtUntil([&] { return clock->updates > before; }));
    EXPECT_FALSE(clock->elsewhere);
}

TEST_F(DateTimeZoneTest, RealTimersTickOnTheirThreadAndTheZoneRedrawsOnItsOwn)
{
    zones.emplace_back(new ThreadNotingZone(entry(0).info));
    auto* clock = static_cast<ThreadNotingZone*>(zones.back().get());
    ASSERT_TRUE(clock->Create(&entry(0).variables));
    clock->Update(true);
    // No service was set in this test, so the timer is a real one with its one second period, and
    // the wait below lasts about that long.
    ASSERT_NE(clock->GetTimer(), 0u);
    const int updates = clock->updates;
    ASSERT_TRUE(runQtUntil([&] { return clock->updates > updates; }));
    // Read after the update was seen, so the next wait needs a draw that comes later than this
    // point.
    const int draws = clock->draws;
    ASSERT_TRUE(runQtUntil([&] { return clock->draws > draws; }));
    EXPECT_FALSE(clock->elsewhere);
    zones.clear(); // kills the timer, waiting for a running tick
}

TEST_F(DateTimeZoneTest, TheTextIsTheDateOrTheTimeInTheUsersLocale)
{
    COleDateTime::SetClock(&zoneTestClock);
    UserLocale::SetLocale("en_US");
    auto* clock = make<CZoneDateTime>(0);
    const std::wstring time = clock->GetText().str();
    // The start and the end are checked apart because the space before PM differs between versions
    // of the locale data; some use a narrow no-break space.
    EXPECT_EQ(time.rfind(L"4:31:07", 0), 0u) << std::string(time.begin(), time.end());
    EXPECT_EQ(time.substr(time.size() - 2), L"PM");
    setInt(0, "zd is date", 1);
    // The zone was never updated, so GetText() reads the variable, the locale and the clock afresh
    // on each call.
    EXPECT_EQ(clock->GetText(), CString(L"12/19/26"));
    UserLocale::SetLocale("de_DE");
    EXPECT_EQ(clock->GetText(), CString(L"19.12.26"));
    setInt(0, "zd is date", 0);
    EXPECT_EQ(clock->GetText(), CString(L"16:31:07"));
    COleDateTime::SetClock(&zoneTestBrokenClock);
    // An impossible clock value must give this fixed text, not a wrong time or an empty string.
    EXPECT_EQ(clock->GetText(), CString(L"Invalid DateTime"));
}
