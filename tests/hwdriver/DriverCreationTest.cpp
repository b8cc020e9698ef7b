/*
 * Checks what a driver is before its card is opened: the class the factory picks for a generation
 * number, the values a new object reports, the version questions answered from the PCI version,
 * and the stored flags. Drivers from the factory are held in a local kvz::Released, while those
 * from make belong to the fixture and live until its TearDown.
 */
#include "DriverFixture.h"

namespace {

using DriverCreationTest = DriverTest;

TEST_F(DriverCreationTest, EachGenerationGetsItsClassAndOthersNone)
{
    struct Case {
        int generation;
        int version; // 0: no driver
    };
    // Generation 1 yields null just as the out-of-range 0 and 5 do, although a first-generation
    // class exists.
    for (const Case& c : {Case{1, 0}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.generation);
        kvz::Released<KvzDriverBase> driver(driverBuild::createDriver(c.generation));
        if (c.version == 0) {
            EXPECT_EQ(driver, nullptr);
            continue;
        }
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->getDriverVersion(), c.version);
        // dynamic_cast also accepts a class derived from the one named, so the version number
        // compared above is needed to pin the class.
        const bool classMatches = c.version == 2   ? dynamic_cast<KvzDriver_v2*>(driver.get()) != nullptr
                                  : c.version == 3 ? dynamic_cast<KvzDriver_v3*>(driver.get()) != nullptr
                                                   : dynamic_cast<KvzDriver_v4*>(driver.get()) != nullptr;
        EXPECT_TRUE(classMatches);
    }
}

TEST_F(DriverCreationTest, FreshDriverReportsDefaultsAndTouchesNoRegister)
{
    // Plugged before the driver is created, so the empty trace at the end covers both construction
    // and the getters.
    auto board = plug(3);
    kvz::Released<KvzDriverBase> driver(driverBuild::createDriver(3));
    EXPECT_EQ(driver->getPciVersion(), 3);
    EXPECT_EQ(driver->getModuleVersion(), 5);
    EXPECT_EQ(driver->getChannelCount(), 64);
    EXPECT_TRUE(driver->isAcquisitionDisabled());
    EXPECT_EQ(driver->getActiveConnector(), -1);
    EXPECT_DOUBLE_EQ(driver->getPowerTolerance(), 5.0);
    EXPECT_EQ(driver->getRxFirmwareId(), 1);
    EXPECT_EQ(driver->getMinLineDuration(), 978);
    EXPECT_EQ(driver->getRevisionCode(), 2);
    EXPECT_EQ(driver->getMuxVersion(), 0);
    EXPECT_FALSE(driver->isHWOpened());
    EXPECT_FALSE(driver->isCardOpen());
    EXPECT_FALSE(driver->isRunning());
    EXPECT_FALSE(driver->isCWMode());
    EXPECT_TRUE(driver->getEnableFlag());
    EXPECT_EQ(driver->getCardHandle(), 0);
    EXPECT_EQ(driver->getWinDriverHandle(), nullptr);
    EXPECT_TRUE(driver->getErrors(0).empty());
    EXPECT_TRUE(board->trace().empty());
}

TEST_F(DriverCreationTest, PciVersionDecidesTheVersionChecks)
{
    KvzDriver& driver = make(3);
    struct Case {
        int pci;
        bool above1;
        bool threeOrFour;
    };
    for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{3, true, true}, Case{4, true, true},
                          Case{5, true, false}}) {
        SCOPED_TRACE(c.pci);
        // The same driver is reconfigured on each pass, so the answers must follow the latest
        // call; version 5 is above 1 yet outside the pair 3 and 4.
        driver.setHardwareConfig(c.pci, 4, 128);
        EXPECT_EQ(driver.getPciVersion(), c.pci);
        EXPECT_EQ(driver.getModuleVersion(), 4);
        EXPECT_EQ(driver.getChannelCount(), 128);
        EXPECT_EQ(driver.isPciVersionAbove1(), c.above1);
        EXPECT_EQ(driver.checkPciVersionA(), c.threeOrFour);
        EXPECT_EQ(driver.checkPciVersionB(), c.threeOrFour);
        EXPECT_EQ(driver.isMlaSupported(), c.threeOrFour);
    }
}

TEST_F(DriverCreationTest, FlagsAndSyncCodeAreStored)
{
    KvzDriver& driver = make(2);
    EXPECT_FALSE(driver.setAcquisitionDisabled(false));
    EXPECT_FALSE(driver.isAcquisitionDisabled());
    // The codes fill two bits each from bit 0 upwards: 1 + 2 * 4 + 3 * 16 = 57 = 0x39.
    EXPECT_EQ(driver.setSyncSignals(1, 2, 3), 0x39);
    EXPECT_EQ(driver.setSyncSignals(7, 7, 7), 0x3F); // only two bits each survive
    driver.setPowerTolerance(2.5);
    EXPECT_DOUBLE_EQ(driver.getPowerTolerance(), 2.5);
}

} // namespace
