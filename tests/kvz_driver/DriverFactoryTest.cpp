/*
 * Runs the driver factory against a simulated PCI kit, so that making, replacing, running and
 * closing a driver can be checked without a card. The factory keeps its kit and its current driver
 * in static state, so each fixture test hands it a kit of its own first and leaves it a fresh one
 * afterwards. A driver goes through a fixed course: create, configure, open, load tables, run,
 * stop, close, destroy. The last test leaves the fixture out, because it needs a process where
 * configure was never called.
 */
#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class DriverFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { KvzDriverFactory::configure(kit, 0.0); }
    void TearDown() override
    {
        // The driver has to go before the count is read, so that a card it leaves open shows as a
        // count above zero.
        KvzDriverFactory::destroyInstance();
        EXPECT_EQ(kit->openCards(), 0u);
        KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    }

    std::shared_ptr<simulators::PciSimulatedKit> kit = std::make_shared<simulators::PciSimulatedKit>();
};

TEST_F(DriverFactoryTest, OneCurrentDriverAtATime)
{
    KvzDriverFactory::destroyInstance();
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);

    KvzDriverBase* second = KvzDriverFactory::newDriver(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getDriverVersion(), 2);
    EXPECT_EQ(KvzDriverFactory::getInstance(), second);

    // The new driver replaces (and releases) the old one; the leak checker
    // would see an old one left behind.
    KvzDriverBase* fourth = KvzDriverFactory::newDriver(4);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->getDriverVersion(), 4);
    EXPECT_EQ(KvzDriverFactory::getInstance(), fourth);

    // A version the factory does not build gives null and still ends the current driver, so fourth
    // must not be used after this call.
    EXPECT_EQ(KvzDriverFactory::newDriver(5), nullptr);
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);

    KvzDriverFactory::newDriver(3);
    KvzDriverFactory::destroyInstance();
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);
}

TEST_F(DriverFactoryTest, SdkOrderRunsOnAPluggedBoard)
{
    auto board = kit->plug();
    KvzDriverFactory::destroyInstance();
    KvzDriverBase* driver = KvzDriverFactory::newDriver(3);
    ASSERT_NE(driver, nullptr);
    driver->setHardwareConfig(3, 5, 64);
    if (!driver->isHWOpened()) {
        ASSERT_TRUE(driver->InitHW(true));
    }
    driver->LoadPCI(true, false, false, false);

    const std::vector<uint32_t> shoots(64, 7);
    const std::vector<uint32_t> rays(128, 9);
    ASSERT_TRUE(driver->loadShootTable(shoots.data(), 64));
    ASSERT_TRUE(driver->loadRaylineInfoTable(rays.data(), 33, 128));
    driver->setAcquisitionDisabled(false);
    ASSERT_TRUE(driver->run(0x1000, false));
    EXPECT_TRUE(board->dmaRunning());
    ASSERT_TRUE(driver->stop());
    EXPECT_FALSE(board->dmaRunning());
    driver->enableMotor(false);
    EXPECT_TRUE(driver->closeHW());
    KvzDriverFactory::destroyInstance();
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);
    // The board is read after its driver is gone: the 64 words of 7 must have reached its transmit
    // memory and stayed there.
    EXPECT_EQ(board->memory(simulators::PciSimulatedBoard::Memory::Transmit, 0, 64), shoots);
}

// Cine memory's road: a locker over the open card's handles, a controller
// that pins the cine buffer through it, everything unlocked at the end.
TEST_F(DriverFactoryTest, AuxiliaryObjectsLockThroughTheOpenCard)
{
    kit->plug();
    KvzDriverBase* driver = KvzDriverFactory::newDriver(3);
    ASSERT_NE(driver, nullptr);
    driver->setHardwareConfig(3, 5, 64);
    ASSERT_TRUE(driver->InitHW(false));
    {
        // This scope ends before closeHW, so the buffer is unlocked while the handles the locker
        // was made from are still open.
        std::shared_ptr<kvz::IMemoryLocker> locker =
            KvzDriverFactory::createMemoryLocker(driver->getWinDriverHandle(), static_cast<uint32_t>(driver->getCardHandle()));
        auto controller = KvzDriverFactory::createDmaController();
        ASSERT_NE(locker, nullptr);
        ASSERT_NE(controller, nullptr);
        std::vector<unsigned char> cine(3 * 4096);
        ASSERT_TRUE(controller->create(locker, cine.data(), static_cast<uint32_t>(cine.size())));
        // The whole buffer of 3 * 4096 = 12288 bytes takes one lock, not one for each 4096 bytes.
        EXPECT_EQ(kit->kernel().locksHeld(), 1u);
        EXPECT_EQ(kit->kernel().requests().front().card, static_cast<uint32_t>(driver->getCardHandle()));
    }
    EXPECT_EQ(kit->kernel().locksHeld(), 0u);
    EXPECT_EQ(kit->kernel().unlocksDone(), 1u);
    EXPECT_TRUE(driver->closeHW());
}

// Runs in a fresh process, where nothing configured the factory.
TEST(DriverFactoryDefaultTest, UnconfiguredFactoryDrivesTheDefaultBoard)
{
    // The threadsafe style starts the test program anew for the child. The fast style would only
    // fork, and the child would inherit the kit that earlier tests configured.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The steps are chained, so a null driver or a failed opening skips the rest and the child
    // exits with 1.
    EXPECT_EXIT(
        {
            KvzDriverBase* driver = KvzDriverFactory::newDriver(3);
            const bool opened = driver && driver->InitHW(true);
            const bool closed = opened && driver->closeHW();
            KvzDriverFactory::destroyInstance();
            std::exit(closed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
