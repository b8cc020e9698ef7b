/*
 * Drives a simulated PCI kit through its card and kernel-driver calls, with boards plugged in
 * first and handles opened on them afterwards. The kernel driver's version and presence decide
 * whether a card or driver handle can be had at all. Handles opened along the way are closed
 * again, and the open counts are checked for a return to zero.
 */
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

namespace {

using platform::kUsbSuccess;
constexpr uint16_t kVendor = 0x10B5;
constexpr uint16_t kDevice = 0x9054;

uint32_t count(simulators::PciSimulatedKit& kit)
{
    // Starts at 99 so that a call leaving it untouched can't pass for a count of 0 or 1; the
    // status is dropped.
    uint32_t n = 99;
    kit.countCards(kVendor, kDevice, n);
    return n;
}

TEST(PciSimulatedKitTest, CountsAndOpensOnlyWhatTheKernelDriverAllows)
{
    simulators::PciSimulatedKit kit;
    auto board = kit.plug();
    // Another device id, so this board must not raise the count or answer as index 1 below.
    kit.plug(simulators::PciSimulatedBoardConfig{.deviceId = 0x9056});
    EXPECT_EQ(count(kit), 1u);

    kit.setKernelDriverVersion(simulators::PciSimulatedKit::kMinimumKernelVersion - 1);
    EXPECT_EQ(count(kit), 0u);
    platform::PciCardHandle card = 0;
    EXPECT_NE(kit.openCard(kVendor, kDevice, 0, 1, card), kUsbSuccess);
    // Exactly the minimum is enough: the bound is inclusive.
    kit.setKernelDriverVersion(simulators::PciSimulatedKit::kMinimumKernelVersion);

    ASSERT_EQ(kit.openCard(kVendor, kDevice, 0, 1, card), kUsbSuccess);
    platform::PciCardHandle again = 0;
    EXPECT_NE(kit.openCard(kVendor, kDevice, 0, 1, again), kUsbSuccess); // resources already held
    EXPECT_NE(kit.openCard(kVendor, kDevice, 1, 1, again), kUsbSuccess); // no second card

    platform::PciSlot slot;
    ASSERT_EQ(kit.cardSlot(card, slot), kUsbSuccess);
    EXPECT_EQ(slot.bus, board->config().slot.bus);
    EXPECT_EQ(kit.closeCard(card), kUsbSuccess);
    EXPECT_NE(kit.closeCard(card), kUsbSuccess);
    EXPECT_EQ(kit.openCards(), 0u);
    EXPECT_EQ(kit.openKernelHandles(), 0u);
}

TEST(PciSimulatedKitTest, UnpluggedBoardStopsAnsweringAndWaitsReachOpenBoards)
{
    simulators::PciSimulatedKit kit;
    auto board = kit.plug();
    auto idle = kit.plug();
    platform::PciCardHandle card = 0;
    ASSERT_EQ(kit.openCard(kVendor, kDevice, 0, 1, card), kUsbSuccess);
    kit.waited(std::chrono::milliseconds(15));
    ASSERT_EQ(board->trace().size(), 1u);
    // The wait is recorded in microseconds: 15 ms gives 15000.
    EXPECT_EQ(board->trace()[0].value, 15000u);
    EXPECT_TRUE(idle->trace().empty());

    kit.unplug(board);
    uint32_t value = 0;
    EXPECT_EQ(kit.readConfig(card, 0x6C, value), platform::kUsbDeviceGone);
    EXPECT_EQ(kit.writeWord(card, 0x800000, 0), platform::kUsbDeviceGone);
    // Still just the wait: the refused write left no entry.
    EXPECT_EQ(board->trace().size(), 1u);
    EXPECT_EQ(kit.closeCard(card), kUsbSuccess);
}

TEST(PciSimulatedKitTest, NoKernelDriverNoProbeOpen)
{
    simulators::PciSimulatedKit kit;
    kit.setKernelDriverPresent(false);
    // Non-zero beforehand, so the check for 0 proves the failed open cleared it.
    platform::PciKernelHandle kernel = 1;
    EXPECT_NE(kit.openKernelDriver(kernel), kUsbSuccess);
    EXPECT_EQ(kernel, 0u);
    kit.setKernelDriverPresent(true);
    ASSERT_EQ(kit.openKernelDriver(kernel), kUsbSuccess);
    void* host = nullptr;
    EXPECT_NE(kit.controlRequest(kernel + 1000, 1, nullptr, 0, host), kUsbSuccess);
    kit.closeKernelDriver(kernel);
    EXPECT_EQ(kit.openKernelHandles(), 0u);
}

} // namespace
