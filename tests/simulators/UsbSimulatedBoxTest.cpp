/*
 * Drives a simulated USB box with raw packets and checks the status codes, the replies and the
 * state the box then holds. Commands go out on pipe 0x01 and their replies come back on 0x81. Bulk
 * data goes out on 0x02 and is then claimed by a 0x09 command that names its length and target,
 * while acquired lines are read from 0x86. A controller without firmware is loaded through control
 * transfers, and one test does so behind a kit to see the device leave and return under a new
 * handle.
 */
#include "simulators/UsbSimulatedBox.h"
#include "simulators/UsbSimulatedKit.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

using platform::UsbSimulatedBox;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Returns only the status and drops the transferred count, so a short write would go unnoticed
// here. The bytes are taken by value because transfer is given a writable pointer to them.
uint32_t send(UsbSimulatedBox& box, uint8_t pipe, Bytes bytes)
{
    uint32_t transferred = 0;
    return box.transfer(pipe, false, bytes.data(), static_cast<uint32_t>(bytes.size()), transferred, 1000);
}

uint32_t receive(UsbSimulatedBox& box, Bytes& reply, uint32_t length, uint32_t timeoutMs = 1000)
{
    reply.assign(length, 0);
    uint32_t transferred = 0;
    const uint32_t status = box.transfer(0x81, true, reply.data(), length, transferred, timeoutMs);
    // Cuts the buffer to what arrived, so that comparing the whole vector also checks the reply's
    // length. If the transfer leaves the count at its starting 0, the reply is empty rather than
    // full of zeros.
    reply.resize(transferred);
    return status;
}

uint32_t vendor(UsbSimulatedBox& box, uint8_t request, uint16_t address, Bytes data)
{
    // The eight setup bytes of a vendor request to the device: address, index and length are 16
    // bits each, low byte first. Address 0xE600 is sent as 0x00, 0xE6.
    const platform::UsbKit::SetupPacket setup = {
        0x40, request, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), 0, 0,
        static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8)};
    uint32_t transferred = 0;
    return box.controlTransfer(setup, false, data.data(), static_cast<uint32_t>(data.size()), transferred);
}

TEST(UsbSimulatedBoxTest, MalformedCommandPacketsAreRefused)
{
    UsbSimulatedBox box(UsbSimulatedBox::Version::V1_1, true);
    // Most entries are near misses of a packet that another test sends with success. A good
    // register write has 13 bytes: 0x0B, three zeros, the width, a 24-bit address, the target and
    // a 32-bit value, high byte first.
    const std::vector<Bytes> refused = {
        {0x0B},
        {0x0B, 0, 0, 0, 4, 0, 0, 1, 0, 0, 0, 0},              // 12 bytes
        {0x0B, 1, 0, 0, 4, 0, 0, 1, 0, 0, 0, 0, 1},           // nonzero fixed byte
        {0x0B, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1},           // width 2
        {0x0B, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1},           // byte write with a high byte
        {0x0B, 0, 0, 0, 4, 0, 0, 1, 1, 0, 0, 0, 1},           // memory target
        {0x0C, 0, 0, 0, 4, 0, 0, 1, 18},                      // read of all boards
        {0x09, 0, 0, 0, 0, 0, 0, 0, 1},                       // empty block
        {0x09, 0, 0, 0, 6, 0, 0, 0, 1},                       // not whole words
        {0x09, 0, 0, 0, 8, 0, 0, 0, 3},                       // register target
        {0xA2, 0x02, 16, 1},
        {0xA1, 3, 1, 2},                                      // count does not match
        {0xA3, 2, 35, 0},
        {0xA4, 0x00},
        {0xA6, 0x55, 0x55},
        {0x77, 0x55},
        {0x0D, 0x55, 0x55, 0x54},
        Bytes(65, 0x55),
    };
    for (const Bytes& packet : refused)
        EXPECT_EQ(send(box, 0x01, packet), platform::kUsbStall) << static_cast<int>(packet[0]);
    // Each refusal is counted once, and a refused packet must not show up among the written ones.
    EXPECT_EQ(box.refusedCount(), refused.size());
    EXPECT_TRUE(box.written(0x01).empty());
    EXPECT_EQ(send(box, 0x02, Bytes(511, 0)), platform::kUsbStall);
    Bytes reply;
    // Nothing refused above may leave a reply behind, so the short wait of 10 ms has to run out.
    EXPECT_EQ(receive(box, reply, 5, 10), platform::kUsbTimeout);
}

TEST(UsbSimulatedBoxTest, RegistersRepliesAndMemories)
{
    UsbSimulatedBox box(UsbSimulatedBox::Version::V1_0, true);
    box.configureAll();
    // Target 18 addresses all the boards at once, so one write of register 0x100 must be seen on
    // boards 0 to 3.
    ASSERT_EQ(send(box, 0x01, {0x0B, 0, 0, 0, 4, 0x00, 0x01, 0x00, 18, 0xDE, 0xAD, 0xBE, 0xEF}), 0u);
    for (int board = 0; board < 4; ++board)
        EXPECT_EQ(box.receiveRegister(board, 0x100), 0xDEADBEEFu);
    // A read names a single target, as a read of target 18 is refused. The reply repeats the
    // command byte and then gives the value, high byte first.
    ASSERT_EQ(send(box, 0x01, {0x0C, 0, 0, 0, 4, 0x00, 0x01, 0x00, 12}), 0u);
    Bytes reply;
    ASSERT_EQ(receive(box, reply, 5), 0u);
    EXPECT_EQ(reply, (Bytes{0x0C, 0xDE, 0xAD, 0xBE, 0xEF}));

    // Receive bitstream: start, data, end sets the configuration-done bits.
    ASSERT_EQ(send(box, 0x01, {0x0B, 0, 0, 0, 4, 0, 0, 0, 15, 0, 0, 0, 0}), 0u);
    ASSERT_EQ(send(box, 0x02, Bytes(512, 0x77)), 0u);
    // The data has to be on pipe 0x02 before this command claims it. Its length is bytes 1 to 4,
    // high byte first: 0x00000200 is the 512 bytes just sent.
    ASSERT_EQ(send(box, 0x01, {0x09, 0, 0, 0x02, 0x00, 0, 0, 0, 16}), 0u);
    ASSERT_EQ(send(box, 0x01, {0x0B, 0, 0, 0, 4, 0, 0, 0, 17, 0, 0, 0, 0}), 0u);
    EXPECT_EQ(box.memory(16), Bytes(512, 0x77));
    ASSERT_EQ(send(box, 0x01, {0xA3, 1, 34}), 0u);
    ASSERT_EQ(receive(box, reply, 2), 0u);
    EXPECT_EQ(reply, (Bytes{0xA3, 0xF0}));

    // Main FPGA configuration.
    ASSERT_EQ(send(box, 0x01, {0xA0, 0x55}), 0u);
    // The second byte counts the data bytes that follow, here 2. Only those two may end up in the
    // bitstream, without the command and the count.
    ASSERT_EQ(send(box, 0x01, {0xA1, 2, 0x12, 0x34}), 0u);
    ASSERT_EQ(receive(box, reply, 2), 0u);
    EXPECT_EQ(reply, (Bytes{0xA1, 1}));
    ASSERT_EQ(send(box, 0x01, {0xA6, 0x55}), 0u);
    ASSERT_EQ(receive(box, reply, 2), 0u);
    EXPECT_EQ(reply, (Bytes{0xA6, 1}));
    EXPECT_EQ(box.mainBitstream(), (Bytes{0x12, 0x34}));

    // Sets configuration register 32 to 6. The reply pipe is not read for it, so the next reply
    // read must already be that of 0xAB.
    ASSERT_EQ(send(box, 0x01, {0xA2, 0x01, 32, 6}), 0u);
    EXPECT_EQ(box.configRegister(32), 6);
    ASSERT_EQ(send(box, 0x01, {0xAB, 0x55}), 0u);
    EXPECT_EQ(receive(box, reply, 58), 0u);
    EXPECT_EQ(reply.size(), 58u);
}

TEST(UsbSimulatedBoxTest, DelayedRepliesAndFailedTransfers)
{
    UsbSimulatedBox box(UsbSimulatedBox::Version::V1_0, true);
    box.setReplyDelay(300ms);
    ASSERT_EQ(send(box, 0x01, {0xB0, 0x55}), 0u);
    Bytes reply;
    // Waiting 10 ms for a reply that takes 300 ms times out, but the reply must not be lost: the
    // second, longer wait still gets it.
    EXPECT_EQ(receive(box, reply, 5, 10), platform::kUsbTimeout);
    EXPECT_EQ(receive(box, reply, 5, 5000), 0u);
    EXPECT_EQ(reply, (Bytes{0xB0, 0xAB, 0x00, 0x00, 0xBB}));

    // The count starts from here: the first transfer passes, the second fails and the third passes
    // again, so the failure happens once.
    box.failTransfer(2);
    EXPECT_EQ(send(box, 0x01, {0xA9, 0x55}), 0u);
    EXPECT_EQ(send(box, 0x01, {0xAA, 0x55}), platform::kUsbIoError);
    EXPECT_EQ(send(box, 0x01, {0xAA, 0x55}), 0u);

    box.disconnect();
    EXPECT_EQ(send(box, 0x01, {0xA9, 0x55}), platform::kUsbDeviceGone);
}

TEST(UsbSimulatedBoxTest, ControllerWithoutFirmwareTakesOnlyMemoryWrites)
{
    UsbSimulatedBox box(UsbSimulatedBox::Version::V1_1, false);
    EXPECT_EQ(box.productId(), 0x0083);
    EXPECT_EQ(send(box, 0x01, {0xA9, 0x55}), platform::kUsbStall);
    EXPECT_EQ(vendor(box, 0xA0, 0x1FFF, {1, 2}), platform::kUsbStall);   // crosses 0x2000
    EXPECT_EQ(vendor(box, 0xA3, 0x2000, {1}), platform::kUsbStall);      // no bootstrap yet
    // The same request that was stalled at 0x1FFF is taken here because its one byte stays below
    // 0x2000.
    EXPECT_EQ(vendor(box, 0xA0, 0x0000, {1}), 0u);
    EXPECT_EQ(vendor(box, 0xA0, 0xE600, {0}), 0u);                       // run: firmware starts
    // Running the firmware changes the product id, 0x0083 to 0x1006 for this version. A V1_0 box
    // goes from 0x0082 to 0x1004.
    EXPECT_EQ(box.productId(), 0x1006);
    EXPECT_TRUE(box.firmwareRunning());
}

TEST(UsbSimulatedBoxTest, BootstrapOpensHighMemoryAndRunningTheFirmwareRenumerates)
{
    auto box = std::make_shared<UsbSimulatedBox>(UsbSimulatedBox::Version::V1_0, false);
    platform::UsbSimulatedKit kit;
    kit.plug(box);
    std::vector<platform::UsbDeviceInfo> attached;
    std::vector<platform::UsbDeviceHandle> detached;
    platform::UsbKitEvents events;
    events.attach = [&](const platform::UsbDeviceInfo& info) {
        attached.push_back(info);
        return true;
    };
    events.detach = [&](platform::UsbDeviceHandle handle) { detached.push_back(handle); };
    // The kit is given the ids from both before and after the firmware starts. Without the second
    // one the box could not be matched when it comes back.
    ASSERT_EQ(kit.start({{0x04B4, 0x0082}, {0x04B4, 0x1004}}, events), 0u);
    // The events must have been delivered before the vectors they fill are read.
    ASSERT_TRUE(kit.waitIdle(kvztest::kPatience));
    ASSERT_EQ(attached.size(), 1u);
    const platform::UsbDeviceHandle first = attached[0].handle;

    // Writing 1 to 0xE600 holds the controller while its memory is filled, and writing 0 lets it
    // run what was loaded.
    EXPECT_EQ(vendor(*box, 0xA0, 0xE600, {1}), 0u);
    for (uint16_t at = 0; at < UsbSimulatedBox::kBootstrapSize; at += 64)
        ASSERT_EQ(vendor(*box, 0xA0, at, Bytes(64, 0)), 0u);
    EXPECT_EQ(vendor(*box, 0xA0, 0xE600, {0}), 0u);
    EXPECT_TRUE(box->bootstrapRunning());
    // The bootstrap alone keeps the old product id. What it adds is request 0xA3, which now
    // reaches 0x4000, where it was stalled before a bootstrap ran.
    EXPECT_EQ(box->productId(), 0x0082);
    EXPECT_EQ(vendor(*box, 0xA3, 0x4000, {9, 8, 7}), 0u);
    EXPECT_EQ(box->controllerMemory(0x4000, 3), (Bytes{9, 8, 7}));
    // The second hold and release starts the firmware instead of the bootstrap, and the box
    // detaches and attaches again.
    EXPECT_EQ(vendor(*box, 0xA0, 0xE600, {1}), 0u);
    EXPECT_EQ(vendor(*box, 0xA0, 0xE600, {0}), 0u);

    ASSERT_TRUE(kit.waitIdle(kvztest::kPatience));
    EXPECT_EQ(detached, std::vector<platform::UsbDeviceHandle>{first});
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached[1].productId, 0x1004);
    EXPECT_NE(attached[1].handle, first);
    uint32_t transferred = 0;
    Bytes packet = {0xA9, 0x55};
    // A handle belongs to one attachment. The old one is invalid even though the same box is
    // plugged in, so callers must take the new handle from the attach event.
    EXPECT_EQ(kit.transfer(first, 0x01, false, packet.data(), 2, transferred, 100), platform::kUsbInvalidHandle);
    EXPECT_EQ(kit.transfer(attached[1].handle, 0x01, false, packet.data(), 2, transferred, 100), 0u);
    // The callbacks refer to vectors declared after the kit, which are therefore destroyed before
    // it. The kit is stopped while they still exist.
    kit.stop();
}

} // namespace

namespace {

Bytes bigEndian32(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// A register write packet of 32 bits.
Bytes registerWrite(uint8_t target, uint32_t address, uint32_t value)
{
    // Only the low 24 bits of the address are sent: 0x106 becomes 0x00, 0x01, 0x06.
    Bytes p = {0x0B, 0, 0, 0, 4, static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
               static_cast<uint8_t>(address), target};
    const Bytes v = bigEndian32(value);
    p.insert(p.end(), v.begin(), v.end());
    return p;
}

TEST(UsbSimulatedBoxTest, AcquiresAndStreamsWhatTheSequenceTableSays)
{
    UsbSimulatedBox box(UsbSimulatedBox::Version::V1_1, true);
    box.configureAll();
    // Sequence table: board 2 alone, channels 1 and 4, 2 samples a line.
    Bytes table(312, 0);
    // The table has 8 leading bytes and 76 for each of four boards, 8 + 76 * 4 = 312, so board 2
    // starts at byte 160.
    const size_t board = 8 + 76 * 2;
    // The upper half is the channel mask, 0x12 with bits 1 and 4 set, and the lower half is the
    // receive delay of 80 samples.
    const Bytes w0 = bigEndian32((0x12u << 16) | 80);
    const Bytes w1 = bigEndian32((2u << 16) | (2u << 23) | 0x00400000u);
    const Bytes w2 = bigEndian32(0xFFFF8000u);
    std::copy(w0.begin(), w0.end(), table.begin() + board);
    std::copy(w1.begin(), w1.end(), table.begin() + board + 4);
    std::copy(w2.begin(), w2.end(), table.begin() + board + 8);
    // Filled up to a whole 512-byte block for pipe 0x02. The command below still claims only
    // 0x138, the table's 312 bytes.
    table.resize(512, 0);

    // The memory belongs to USB only once configuration register 32 gives it.
    ASSERT_EQ(send(box, 0x02, table), 0u);
    EXPECT_EQ(send(box, 0x01, {0x09, 0, 0, 0x01, 0x38, 0, 0, 0, 1}), platform::kUsbStall);
    ASSERT_EQ(send(box, 0x01, {0xA2, 1, 32, 9}), 0u);
    ASSERT_EQ(send(box, 0x02, table), 0u);
    ASSERT_EQ(send(box, 0x01, {0x09, 0, 0, 0x01, 0x38, 0, 0, 0, 1}), 0u);
    const platform::UsbSimulatedSequence seq = box.sequence();
    EXPECT_EQ(seq.boards[2].mask, 0x12u);
    EXPECT_EQ(seq.boards[2].activeCount, 2u);
    EXPECT_EQ(seq.boards[2].samples, 2u);
    EXPECT_EQ(seq.boards[2].rxDelaySamples, 80);
    EXPECT_EQ(seq.boards[0].mask, 0u);

    // Divisor 15, then start: the board fills, the download streams it.
    ASSERT_EQ(send(box, 0x01, {0x0B, 0, 0, 0, 1, 0, 0x01, 0x09, 18, 0, 0, 0, 15}), 0u);
    ASSERT_EQ(send(box, 0x01, registerWrite(0, 0x106, 1)), 0u);
    ASSERT_EQ(send(box, 0x01, registerWrite(0, 5, 2)), 0u);
    EXPECT_TRUE(box.acquiring());
    EXPECT_EQ(box.statusByte(35), 0xB4);  // board 2 full, not empty; others empty
    ASSERT_EQ(send(box, 0x01, {0x0D, 0x55, 0x55, 0x55}), 0u);
    EXPECT_EQ(box.pendingStreamBytes(), 257u * 512);
    EXPECT_EQ(box.statusByte(23) & 0x04, 0x04);

    Bytes block(512);
    uint32_t transferred = 0;
    ASSERT_EQ(box.transfer(0x86, true, block.data(), 512, transferred, 1000), 0u);
    // Stream words are 16 bits with the low byte first, unlike the register values.
    auto word = [&](size_t i) { return static_cast<uint16_t>(block[2 * i] | block[2 * i + 1] << 8); };
    EXPECT_EQ(word(0), 0xF0E2);
    EXPECT_EQ(word(1), UsbSimulatedBox::kLineHeaderWord);
    EXPECT_EQ(word(2), 0);  // line 0
    // Line 0: sample 0 of channels 1 and 4, then sample 1; padded to 32 words.
    EXPECT_EQ(word(33), UsbSimulatedBox::sampleCode(2, 1, 0, 0));
    EXPECT_EQ(word(34), UsbSimulatedBox::sampleCode(2, 4, 0, 0));
    EXPECT_EQ(word(35), UsbSimulatedBox::sampleCode(2, 1, 0, 1));
    EXPECT_EQ(word(36), UsbSimulatedBox::sampleCode(2, 4, 0, 1));
    EXPECT_EQ(word(37), 0);
    EXPECT_EQ(word(65), UsbSimulatedBox::kLineHeaderWord);
    EXPECT_EQ(word(66), 1);
    // Asks for one block more than the 256 that are left, so the transfer must end short. With the
    // stream drained, the bit in status 23 clears and status 35 returns to 0xF0.
    Bytes rest(257 * 512);
    ASSERT_EQ(box.transfer(0x86, true, rest.data(), static_cast<uint32_t>(rest.size()), transferred, 1000), 0u);
    EXPECT_EQ(transferred, 256u * 512);
    EXPECT_EQ(box.statusByte(35), 0xF0);
    EXPECT_EQ(box.statusByte(23) & 0x04, 0);
}

} // namespace
