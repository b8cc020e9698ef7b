/*
 * Checks that a change of visibility reported by a source reaches the registered listeners of the
 * same context. A panel passes itself to VisiCo, which asks it for its state and calls each
 * matching listener; the test listener records what it receives. The registrations are shared by
 * the whole process and hold plain pointers, so each test deregisters its listeners before they go
 * out of scope.
 */
#include "sysutil/IVisibilitee.h"
#include "sysutil/IVisibilitor.h"
#include "sysutil/URect.h"
#include "sysutil/VisiCo.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Keeps every update in order of arrival. The context is a public member so that a test can change
// it after registration.
class Listener final : public IVisibilitee {
public:
    explicit Listener(VisiContext context) : context(context) {}

    VisiContext GetContext() override { return context; }
    void OnVisibilityUpdate(bool shown, const URect& rect) override { updates.push_back({shown, rect}); }

    struct Update {
        bool shown;
        URect rect;
    };
    VisiContext context;
    std::vector<Update> updates;
};

// A source whose state the tests set directly. The counter is mutable because GetShow is const,
// and it shows how often the state was asked for.
class Panel : public IVisibilitor {
public:
    Panel(VisiContext context, bool shown, URect rect) : context(context), shown(shown), rect(rect) {}

    VisiContext GetContext() const override { return context; }
    bool GetShow() const override
    {
        ++asked;
        return shown;
    }
    URect GetDim() const override { return rect; }

    VisiContext context;
    bool shown;
    URect rect;
    mutable int asked = 0;
};

const VisiContext kOther = static_cast<VisiContext>(3);

} // namespace

TEST(VisibilityCoordinationTest, ChangesReachTheListenersOfTheirContext)
{
    Listener zone(VISI_CONTEXT_TOUCHSCREEN);
    Listener second(VISI_CONTEXT_TOUCHSCREEN);
    Listener elsewhere(kOther);
    VisiCo::RegisterVisibilitee(&zone);
    VisiCo::RegisterVisibilitee(&second);
    VisiCo::RegisterVisibilitee(&elsewhere);

    Panel panel(VISI_CONTEXT_TOUCHSCREEN, true, URect(10, 20, 110, 220));
    panel.OnVisibilityChanged();
    ASSERT_EQ(zone.updates.size(), 1u);
    EXPECT_TRUE(zone.updates[0].shown);
    EXPECT_EQ(zone.updates[0].rect, URect(10, 20, 110, 220));
    EXPECT_EQ(second.updates.size(), 1u);
    EXPECT_TRUE(elsewhere.updates.empty());
    // Two listeners share the panel's context, hence two questions; the one in the other context
    // causes none.
    EXPECT_EQ(panel.asked, 2) << "the source is asked again for every listener";

    panel.shown = false;
    // Calling VisiCo directly has the same effect as the panel's own OnVisibilityChanged.
    VisiCo::VisibilityChanged(&panel);
    ASSERT_EQ(zone.updates.size(), 2u);
    EXPECT_FALSE(zone.updates[1].shown);

    VisiCo::DeregisterVisibilitee(&zone);
    VisiCo::DeregisterVisibilitee(&second);
    VisiCo::DeregisterVisibilitee(&elsewhere);
}

TEST(VisibilityCoordinationTest, RegistrationIsASetAndNullIsIgnored)
{
    Listener zone(VISI_CONTEXT_TOUCHSCREEN);
    VisiCo::RegisterVisibilitee(&zone);
    // The second registration adds nothing, so one change gives one update, and a single
    // deregistration below is enough to end them.
    VisiCo::RegisterVisibilitee(&zone);
    Panel panel(VISI_CONTEXT_TOUCHSCREEN, true, URect());
    panel.OnVisibilityChanged();
    EXPECT_EQ(zone.updates.size(), 1u);

    VisiCo::DeregisterVisibilitee(&zone);
    panel.OnVisibilityChanged();
    EXPECT_EQ(zone.updates.size(), 1u);

    VisiCo::RegisterVisibilitee(nullptr);
    VisiCo::DeregisterVisibilitee(nullptr);
    VisiCo::VisibilityChanged(nullptr);
    // Nobody is registered for this context, so the panel is not even asked for its state.
    Panel lonely(static_cast<VisiContext>(77), true, URect());
    lonely.OnVisibilityChanged();
    EXPECT_EQ(lonely.asked, 0);
}

TEST(VisibilityCoordinationTest, ListenerThatChangedContextIsStillRemoved)
{
    Listener zone(VISI_CONTEXT_TOUCHSCREEN);
    VisiCo::RegisterVisibilitee(&zone);
    // Removal has to find the listener by its pointer. Searching only under its current context
    // would leave it registered under the old one, and the panel below would still reach it.
    zone.context = kOther;
    VisiCo::DeregisterVisibilitee(&zone);
    Panel panel(VISI_CONTEXT_TOUCHSCREEN, true, URect());
    panel.OnVisibilityChanged();
    EXPECT_TRUE(zone.updates.empty());
}

TEST(VisibilityCoordinationTest, RegistrationFromManyThreads)
{
    // The vector gets its full size before any address is registered, because growing it later
    // would move the listeners and leave the registered pointers dangling.
    std::vector<Listener> listeners(8, Listener(VISI_CONTEXT_TOUCHSCREEN));
    std::vector<std::thread> threads;
    for (auto& listener : listeners)
        threads.emplace_back([&listener] { VisiCo::RegisterVisibilitee(&listener); });
    // All registrations must be finished before the change is sent, or a late listener would miss
    // its update.
    for (auto& thread : threads)
        thread.join();
    Panel panel(VISI_CONTEXT_TOUCHSCREEN, true, URect(1, 2, 3, 4));
    panel.OnVisibilityChanged();
    for (auto& listener : listeners) {
        EXPECT_EQ(listener.updates.size(), 1u);
        VisiCo::DeregisterVisibilitee(&listener);
    }
}
