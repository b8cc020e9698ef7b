/*
 * Checks the health readings, the USB speed check, the panel state and the board memory test
 * against a simulated box. The decoding test passes a raw record straight to DeviceHealth; the
 * others start the library for a box version, prepare controller replies or registers, call the
 * public function and compare values, traffic and error text. Version 1.1 can read its values from
 * FPGA registers or over the monitor bus, and both paths are exercised.
 */
#include "BoxBench.h"

#include "daq/DeviceHealth.h"

namespace daqtest {
namespace {

using daq::DeviceHealth;

class HealthTest : public LibraryTest {};

TEST(HealthDecodingTest, SensorAndMonitorCodes)
{
    // Bytes 0 to 7 hold four sensors and bytes 8 to 63 hold 28 monitors, two bytes each with the
    // high one first. Sensor 1 reads 0x190 = 400 steps of 0.0625, which is 25.0.
    DeviceHealth::Record record{};
    record[0] = 0xFF;  // sensor 0: 0xFF0
    record[1] = 0x0F;  // low nibble is not part of the code
    record[2] = 0x19;  // sensor 1: 0x190
    record[3] = 0x00;
    DeviceHealth::Sensors sensors{};
    DeviceHealth::Monitors monitors{};
    // 7.0 marks the entries that decoding leaves alone; a decoded code of zero gives 0.0 or a
    // negative voltage here.
    monitors.fill(7.0f);
    DeviceHealth::decodeRecord(record, DeviceHealth::Version::V1_1, sensors, monitors);
    EXPECT_FLOAT_EQ(sensors[0], -0.9375f);
    EXPECT_FLOAT_EQ(sensors[1], 25.0f);
    EXPECT_FLOAT_EQ(monitors[5], 3.3f - 3.3f * 5.125f);  // -13.6125
    EXPECT_FLOAT_EQ(monitors[0], 0.0f);

    // Version 1.0 leaves monitors 24 and above as they were; 14 and 15 sit below the rail.
    record[8 + 2 * 14] = 0x03;
    record[9 + 2 * 14] = 0xFF;
    monitors.fill(7.0f);
    DeviceHealth::decodeRecord(record, DeviceHealth::Version::V1_0, sensors, monitors);
    // Code 0x3FF is 1023: 3.2736 less 3.3 is -0.0264, times 5.125 is -0.1353, and adding 3.3 gives
    // about 3.165.
    EXPECT_FLOAT_EQ(monitors[14], (1023 * 0.0032f - 3.3f) * 5.125f + 3.3f);
    EXPECT_FLOAT_EQ(monitors[24], 7.0f);
    EXPECT_FLOAT_EQ(monitors[0], 0.0f);

    monitors.fill(7.0f);
    DeviceHealth::decodeRecord(record, DeviceHealth::Version::Other, sensors, monitors);
    EXPECT_FLOAT_EQ(monitors[14], 7.0f);
}

TEST_F(HealthTest, Version10ReadsOverTheMonitorBus)
{
    startLibrary(Box::Version::V1_0);
    // Four sensors and monitors 0 to 23 take 8 + 48 = 56 bytes of the 57. Monitors 24 and above
    // have no place in this reply.
    Bytes reply(57, 0);
    reply[0] = 0x19;                // sensor 0: 25.0
    reply[8 + 2 * 3] = 0x01;        // monitor 3: code 0x150
    reply[9 + 2 * 3] = 0x50;
    box->setControllerReply(0xAB, reply);
    std::array<float, 4> sensors{};
    std::array<float, 28> monitors{};
    ASSERT_EQ(daqGetDeviceHealth(sensors.data(), monitors.data(), 0), 1) << lastError();
    EXPECT_FLOAT_EQ(sensors[0], 25.0f);
    EXPECT_FLOAT_EQ(monitors[3], 0x150 * 2.2f * 0.0032f);
    EXPECT_EQ(box->written(0x01),
              (std::vector<Bytes>{{0x0B, 0, 0, 0, 4, 0x00, 0x03, 0x68, 0, 0, 0, 0, 1},
                                  {0xA9, 0x55}, {0xA9, 0x55}, {0xAB, 0x55}, {0xAA, 0x55}}));

    // The reply read fails (fifth transfer).
    box->clearRecord();
    // The register write, the two 0xA9 commands and the 0xAB request come before the read, which
    // makes it number five.
    box->failTransfer(5);
    EXPECT_EQ(daqGetDeviceHealth(sensors.data(), monitors.data(), 0), 0);
    EXPECT_EQ(lastError(), " no data received");
}

TEST_F(HealthTest, Version11AssemblesItsThreeReplies)
{
    startLibrary(Box::Version::V1_1);
    box->setFpgaMonitor(false);
    // The replies do not map to the record at one fixed offset. Monitor 8 takes its high byte from
    // ae[18] and its low byte from ae[21], giving 0x123 = 291 and a reading of 291 * 1.5 * 0.0032,
    // about 1.397.
    Bytes ad(9, 0), ae(33, 0), af(33, 0);
    ad[2] = 0x19;                   // sensor 1
    ae[10] = 0x02;                  // record 18, 19: monitor 5
    ae[11] = 0x10;
    ae[18] = 0x01;                  // record 24, 25: monitor 8
    ae[21] = 0x23;
    af[28] = 0x03;                  // record 62, 63: monitor 27
    af[29] = 0x20;
    box->setControllerReply(0xAD, ad);
    box->setControllerReply(0xAE, ae);
    box->setControllerReply(0xAF, af);
    std::array<float, 4> sensors{};
    std::array<float, 28> monitors{};
    ASSERT_EQ(daqGetDeviceHealth(sensors.data(), monitors.data(), 0), 1) << lastError();
    EXPECT_FALSE(slot().device.fpgaHealthPath());
    EXPECT_FLOAT_EQ(sensors[1], 25.0f);
    EXPECT_FLOAT_EQ(monitors[5], (0x210 * 0.0032f - 3.3f) * 5.125f + 3.3f);
    EXPECT_FLOAT_EQ(monitors[8], 0x123 * 1.5f * 0.0032f);
    EXPECT_FLOAT_EQ(monitors[27], 0x320 * 1.5f * 0.0032f);
}

TEST_F(HealthTest, Version11ReadsTheFpgaRegistersWhenItsMonitorRuns)
{
    startLibrary(Box::Version::V1_1);
    // Registers run in a different order from the record: 28 monitors first, then the four
    // sensors. Sensor 3 is therefore the last register, whose value 131 gives 131 * 0.0625 =
    // 8.1875.
    for (uint32_t i = 0; i < 32; ++i)
        box->setMainRegister(0x346 + i, 100 + i);
    std::array<float, 4> sensors{};
    std::array<float, 28> monitors{};
    ASSERT_EQ(daqGetDeviceHealth(sensors.data(), monitors.data(), 0), 1) << lastError();
    EXPECT_TRUE(slot().device.fpgaHealthPath());
    EXPECT_FLOAT_EQ(monitors[0], 100 * 3.35f * 0.0032f);
    EXPECT_FLOAT_EQ(monitors[6], (106 * 0.0032f - 3.3f) * 5.125f + 3.3f);
    EXPECT_FLOAT_EQ(sensors[3], 131 * 0.0625f);
    size_t reads = 0;
    for (const Bytes& p : box->written(0x01)) {
        EXPECT_NE(p, (Bytes{0xA9, 0x55}));
        reads += p[0] == 0x0C ? 1 : 0;
    }
    EXPECT_EQ(reads, 1u + 32u);  // the monitor's state, then the 32 values

    // Operation 1 keeps to the monitor bus; operation 0 goes back to the FPGA.
    EXPECT_EQ(daqDoAdvanced(1, 0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(slot().device.fpgaHealthPath());
    EXPECT_EQ(daqDoAdvanced(0, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(slot().device.fpgaHealthPath());
}

TEST_F(HealthTest, UsbSpeedCheck)
{
    startLibrary();
    struct Case {
        Bytes reply;
        int32_t result;
        const char* text;
    };
    // The last byte must be 0xBB for the reply to count as read. After that either 0xAB in the
    // first byte or 0xCD in the second is enough for high speed.
    const std::vector<Case> cases = {
        {{0xAB, 0x00, 0x00, 0xBB}, 1, ""},
        {{0x00, 0xCD, 0x00, 0xBB}, 1, ""},
        {{0x00, 0x00, 0x00, 0xBB}, 0, " USB Controller is not configured as high speed"},
        {{0xAB, 0x00, 0x00, 0x00}, 0, " Speed Checking is not read correctly"},
    };
    for (const Case& c : cases) {
        daq::DaqLibrary::instance().clearError();
        box->setControllerReply(0xB0, c.reply);
        EXPECT_EQ(daqCheckUSB(0), c.result);
        EXPECT_EQ(lastError(), c.text);
    }
}

TEST_F(HealthTest, PanelStateIsStrobed)
{
    startLibrary();
    ASSERT_EQ(daqSetLEDs(2, 0), 1);
    // The state is written with bit 7 set and then again without it. Failing the second write must
    // fail the call too.
    EXPECT_EQ(registerWrites(), (std::vector<std::array<uint32_t, 3>>{{0, 0x107, 0x82}, {0, 0x107, 2}}));
    box->failTransfer(2);
    EXPECT_EQ(daqSetLEDs(1, 0), 0);
    EXPECT_EQ(lastError(), " Setting LED Failed");
}

TEST_F(HealthTest, BoardMemoryTestModes)
{
    startLibrary();
    struct Case {
        int mode;
        uint32_t first, second;
    };
    // The mode selects bit 5 or bit 6, and bit 7 is raised in the first write and dropped in the
    // second. Mode 7 is treated like mode 0.
    for (const Case c : {Case{1, 0xA0, 0x20}, Case{2, 0xC0, 0x40}, Case{0, 0x80, 0x00}, Case{7, 0x80, 0x00}}) {
        SCOPED_TRACE(c.mode);
        box->clearRecord();
        EXPECT_EQ(daqDoAdvanced(2, c.mode, 0, 0, 0, 0), 1);
        const auto writes = registerWrites();
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0], (std::array<uint32_t, 3>{18, 15, c.first}));
        EXPECT_EQ(writes[1], (std::array<uint32_t, 3>{18, 15, c.second}));
        EXPECT_EQ(box->written(0x01)[0], (Bytes{0xA2, 1, 33, 0}));
    }
    // One failing board is enough to make the whole test report 0.
    box->setMemoryTestPasses(2, false);
    EXPECT_EQ(daqDoAdvanced(2, 1, 0, 0, 0, 0), 0);
}

} // namespace
} // namespace daqtest
