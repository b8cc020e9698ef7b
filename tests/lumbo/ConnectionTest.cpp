/*
 * Walks one simulated board through no driver, driver made, card open, card closed and driver
 * destroyed, and checks that lumboIsConnected answers 1 with the card open and 0 at the other
 * steps.
 */
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Connected means a driver whose card is open, on a simulated board.
TEST(ConnectionTest, NeedsADriverWithItsCardOpen)
{
    auto kit = std::make_shared<simulators::PciSimulatedKit>();
    kit->plug();
    KvzDriverFactory::configure(kit, 0.0);
    KvzDriverFactory::destroyInstance();
    EXPECT_EQ(lumboIsConnected(), 0) << "no driver";

    KvzDriverBase* driver = KvzDriverFactory::newDriver(3);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(lumboIsConnected(), 0) << "card not open";
    driver->setHardwareConfig(3, 5, 64);
    ASSERT_TRUE(driver->InitHW(false));
    EXPECT_EQ(lumboIsConnected(), 1);
    driver->closeHW();
    EXPECT_EQ(lumboIsConnected(), 0);
    KvzDriverFactory::destroyInstance();
    EXPECT_EQ(lumboIsConnected(), 0);
    // The factory's configuration outlasts destroyInstance, so a fresh kit, not plugged, replaces
    // this one.
    KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
}

} // namespace
