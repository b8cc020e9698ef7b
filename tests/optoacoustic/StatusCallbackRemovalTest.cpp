/*
 * Checks that removing a status callback waits for a delivery still running on the controller's
 * thread, so that its context may be destroyed afterwards. One callback is held inside its
 * delivery by promises while another thread removes it. A second callback removes itself from
 * within and must not wait for itself.
 */
#include "optoacoustic/Optoacoustic.h"

#include "simulators/OaLinkSimulated.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// A status callback that holds the controller's thread until released.
struct HeldCallback {
    // Can be fulfilled only once, so a second delivery to the same object would throw.
    std::promise<void> entered;
    std::promise<void> release;
    // Must stay declared after the promise it is made from, since members are initialised in that
    // order.
    std::shared_future<void> released{release.get_future().share()};
    std::atomic<bool> returned{false};

    static bool call(void* context, oaStatusMsg, char*)
    {
        auto* self = static_cast<HeldCallback*>(context);
        self->entered.set_value();
        self->released.wait();
        // Set as the last step, so true means the callback has done its work.
        self->returned = true;
        return true;
    }
};

bool removesItself(void* context, oaStatusMsg, char*)
{
    // Waiting here for the running delivery would never end, as this call is part of it.
    Optoacoustic::removeStatusCallback(context);
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
    return true;
}

class StatusCallbackRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { link()->resetSimulation(); }
    void TearDown() override { link()->resetSimulation(); }
    static COALinkSimulated* link() { return COALinkSimulated::instance(); }
};

} // namespace

TEST_F(StatusCallbackRemovalTest, RemovingWaitsForTheDeliveryUnderWay)
{
    HeldCallback held;
    ASSERT_TRUE(Optoacoustic::setStatusCallback(&HeldCallback::call, &held));
    link()->sendStatus(OA_STATUS_RUNNING);
    held.entered.get_future().wait();

    // Runs on its own thread because the call blocks until the callback is released.
    auto removal = std::async(std::launch::async, [&] { return Optoacoustic::removeStatusCallback(&held); });
    EXPECT_EQ(removal.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_FALSE(held.returned);
    held.release.set_value();
    EXPECT_TRUE(removal.get());
    // Once the removal has returned, the callback is known to have finished.
    EXPECT_TRUE(held.returned);

    // Nothing reaches the removed callback afterwards.
    link()->sendStatus(OA_STATUS_STOPPED);
    link()->waitIdle();
}

TEST_F(StatusCallbackRemovalTest, ACallbackMayRemoveItselfOnTheControllersThread)
{
    std::atomic<int> calls{0};
    ASSERT_TRUE(Optoacoustic::setStatusCallback(&removesItself, &calls));
    link()->sendStatus(OA_STATUS_RUNNING);
    link()->sendStatus(OA_STATUS_STOPPED);
    link()->waitIdle();
    // The second status finds no callback, so only the first is counted.
    EXPECT_EQ(calls, 1);
}
