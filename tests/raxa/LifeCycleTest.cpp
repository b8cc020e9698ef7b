#include "RaxaRig.h"

#include "hwdriver/KvzDriverBase.h"
#include "raxa/RaxaMemory.h"
#include "simulators/PciSimulatedKernel.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using raxa_test::RaxaRig;
using simulators::PciSimulatedKernel;

// The largest caller buffer the kernel driver was asked to lock: the DMA
// memory (the cine memory is not locked).
std::uint32_t largestLock(PciSimulatedKernel& kernel)
{
    std::uint32_t largest = 0;
    for (const simulators::PciDmaRequest& request : kernel.requests())
        if ((request.code & ~PciSimulatedKernel::kWideCodes) == PciSimulatedKernel::kDmaLock &&
            (request.options & PciSimulatedKernel::kOptionKernelBuffer) == 0 && request.bytes > largest)
            largest = request.bytes;
    return largest;
}

TEST(RaxaInit, SetsTheFoldersConfiguresTheDriverAndLocksTheDmaMemory)
{
    RaxaRig rig;
    ASSERT_EQ(rig.init(3, 0, 4, 20), 1);
    EXPECT_EQ(raxaIsInitialized(), 1);
    EXPECT_EQ(raxaIsImaging(), 0);
    const std::wstring folder = std::filesystem::path(rig.firmware()).wstring();
    for (const int key : {kvzPath::UserSettingsRoot, kvzPath::Firmware, kvzPath::Settings})
        EXPECT_EQ(std::filesystem::path(kvzPath::getPath(key, L"")), std::filesystem::path(folder)) << key;
    EXPECT_EQ(largestLock(rig.kit->kernel()), 20u << 20);
    EXPECT_EQ(rig.kit->kernel().locksHeld(), 1u);
    // Started with no probe selected.
    EXPECT_EQ(raxaGetProbeNumElements(), -1);

    raxaShutdown();
    EXPECT_EQ(raxaIsInitialized(), 0);
    EXPECT_EQ(raxaIsImaging(), 0);
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);
    EXPECT_EQ(rig.kit->openCards(), 0u);
    EXPECT_EQ(rig.kit->kernel().locksHeld(), 0u);
}

TEST(RaxaInit, DmaMemoryIsClampedTo16To512MiB)
{
    EXPECT_EQ(raxa::DmaBytes(0), 16u << 20);
    EXPECT_EQ(raxa::DmaBytes(-5), 16u << 20);
    EXPECT_EQ(raxa::DmaBytes(20), 20u << 20);
    EXPECT_EQ(raxa::DmaBytes(1000), 512u << 20);
    // A cine memory that no 32-bit size holds is none rather than a smaller one.
    EXPECT_EQ(raxa::CineBytes(0), 0u);
    EXPECT_EQ(raxa::CineBytes(-1), 0u);
    EXPECT_EQ(raxa::CineBytes(4095), 4095u << 20);
    EXPECT_EQ(raxa::CineBytes(4096), 0u);

    RaxaRig rig;
    ASSERT_EQ(rig.init(3, 0, 0, 0), 1);
    EXPECT_EQ(largestLock(rig.kit->kernel()), 16u << 20);
}

TEST(RaxaInit, BoardCodeFollowsTheModuleVersion)
{
    const struct {
        int moduleVersion;
        int hv;
        int boardCode;
    } cases[] = {{3, 0, 5}, {3, 1, 5}, {4, 0, 5}, {4, 1, 5}, {2, 1, 3}, {2, 0, 2}};
    for (const auto& c : cases) {
        RaxaRig rig(true, raxa_test::boardOf(c.moduleVersion));
        EXPECT_EQ(rig.init(c.moduleVersion, c.hv), 1) << c.moduleVersion << " hv " << c.hv;
        KvzDriverBase* driver = KvzDriverFactory::getInstance();
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->getModuleVersion(), c.boardCode) << c.moduleVersion << " hv " << c.hv;
        EXPECT_EQ(driver->getChannelCount(), 64);
        EXPECT_EQ(driver->getPciVersion(), 3);
    }
}

TEST(RaxaInit, FailuresSayWhyOnTheErrorStream)
{
    {
        RaxaRig rig(false);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rig.init(), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "init(): could not find ultrasound electronics\n");
        EXPECT_EQ(raxaIsInitialized(), 0);
    }
    {
        RaxaRig rig;
        for (const auto& entry : std::filesystem::directory_iterator(rig.folder.path()))
            if (entry.path().extension() == ".bit")
                std::filesystem::remove(entry.path());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rig.init(), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "init(): could not load firmware\n");
        // The driver stays, its card open, but nothing was built on it.
        EXPECT_EQ(raxaIsInitialized(), 1);
        EXPECT_EQ(raxaBeginSequence(), 0);
    }
    {
        RaxaRig rig;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rig.init(5), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "init(): could not create driver\n");
        EXPECT_EQ(raxaIsInitialized(), 0);
    }
}

TEST(RaxaInit, SecondInitLeavesOneOfEachAndNoProbe)
{
    RaxaRig rig;
    ASSERT_EQ(rig.init(), 1);
    ASSERT_EQ(raxaSelectProbe(1), 1);
    ASSERT_EQ(raxaAddTGCFixed(0.5), 1);
    const std::size_t locks = rig.kit->kernel().locksHeld();

    ASSERT_EQ(rig.init(), 1);
    EXPECT_EQ(rig.kit->openCards(), 1u);
    EXPECT_EQ(rig.kit->kernel().locksHeld(), locks);
    EXPECT_EQ(raxaGetProbeNumElements(), -1);
    // A new sequencer: its gain table is empty again.
    ASSERT_EQ(raxaSelectProbe(1), 1);
    EXPECT_EQ(raxaBeginSequence(), 0);
}

TEST(RaxaShutdown, WithoutInitChangesNothing)
{
    RaxaRig rig;
    raxaShutdown();
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);
    EXPECT_EQ(raxaIsInitialized(), 0);
    EXPECT_EQ(raxaIsImaging(), 0);
    EXPECT_EQ(rig.kit->openCards(), 0u);
    // A later start-up works as the first.
    EXPECT_EQ(rig.init(), 1);
}

} // namespace
