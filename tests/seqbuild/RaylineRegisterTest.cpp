#include "DumpFolder.h"
#include "RaylineBits.h"
#include "SimulatedDriver.h"

#include "platform/ScratchFolder.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/SeqRLPrms.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(RaylineRegisterTest, LayoutFollowsTheDriver)
{
    const struct {
        int pci;
        int module;
        int bytes;
        int group2;
    } cases[] = {{2, 3, 72, 544}, {2, 4, 77, 584}, {3, 3, 89, 672}, {4, 4, 94, 712}};
    for (const auto& c : cases) {
        SimulatedDriver driver(c.pci, c.module, 64);
        ASSERT_NE(driver.get(), nullptr);
        RaylineParameterSet set;
        EXPECT_EQ(set.m_bytesPerLine, 0);
        set.resetTable();
        EXPECT_EQ(set.m_bytesPerLine, c.bytes) << c.pci << "/" << c.module;
        EXPECT_EQ(set.m_capacity, c.bytes * 8192);
        EXPECT_EQ(set.groupBase(2), c.group2);
        EXPECT_EQ(set.m_lineCount, 0);
    }
    KvzDriverFactory::destroyInstance();
    RaylineParameterSet withoutDriver;
    withoutDriver.resetTable();
    EXPECT_EQ(withoutDriver.m_bytesPerLine, 72);
}

TEST(RaylineRegisterTest, FieldsAreClampedAndPlacedMostSignificantByteFirst)
{
    SimulatedDriver driver(4, 4, 64);
    RaylineParameterSet set;
    set.resetTable();
    const int bytes = set.m_bytesPerLine;

    EXPECT_TRUE(set.setParameter(0, 0, rpLineDuration, 1000));
    EXPECT_EQ(set.m_buffer[bytes - 1], 996u & 0xFF);
    EXPECT_EQ(set.m_buffer[bytes - 2], 996u >> 8);
    EXPECT_EQ(set.getParameter(0, rpLineDuration), 1000);

    // rpTempoBeforeShoot starts at register bit 64 + 648 + 18 = 730: bit 2
    // of word 2 of the 94-byte entry.
    EXPECT_TRUE(set.setParameter(1, 2, rpTempoBeforeShoot, 1));
    EXPECT_EQ(set.m_buffer[bytes + 2], 4u);

    const struct {
        int parameter;
        int value;
        int read;
    } cases[] = {
        {rpTgcOffset, 5000, 4095},   // 12 bits
        {rpBoundMin, -2048, -2048},  // signed 16 bits
        {rpBoundMax, 40000, 32767},
        {rpBoundMin, -40000, -32768},
        {rpTempoBeforeDL, -5, 0},    // unsigned: a negative delay is no delay
        {rpEnvGain, 255, 255},
        {rpRfFrameTag, 65535, 65535},
        {rpDizeMuxDelay, 0xABCDEF, 0xABCDEF}, // 24 bits over four bytes
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(set.setParameter(5, 1, c.parameter, c.value));
        EXPECT_EQ(set.getParameter(5, c.parameter), c.read) << set.parameterMap()[c.parameter].name;
    }
    set.setParameter(6, 1, rpBoundMin, -2048);
    EXPECT_EQ(groupOneBits(set, 6, 548, 16), 0xF800);
    // Neighbours are untouched.
    EXPECT_EQ(set.getParameter(5, rpBoundActivate), 0);
    EXPECT_EQ(set.getParameter(5, rpUsDataCount), 0);
}

TEST(RaylineRegisterTest, EntriesGrowTheStorageAndCountLines)
{
    SimulatedDriver driver(3, 3, 64);
    RaylineParameterSet set;
    EXPECT_FALSE(set.setParameter(0, 1, rpEnvGain, 1));
    EXPECT_EQ(set.getParameter(0, rpEnvGain), 0);
    set.clearTable();

    set.resetTable();
    const int bytes = set.m_bytesPerLine;
    EXPECT_TRUE(set.setParameter(8181, 1, rpEnvGain, 9));
    EXPECT_EQ(set.m_capacity, bytes * 8192);
    EXPECT_TRUE(set.setParameter(8190, 1, rpEnvGain, 7));
    EXPECT_EQ(set.m_capacity, bytes * 8446);
    EXPECT_EQ(set.m_lineCount, 8191);
    EXPECT_EQ(set.getParameter(8181, rpEnvGain), 9);
    EXPECT_EQ(set.getParameter(8190, rpEnvGain), 7);
    EXPECT_EQ(set.getParameter(9000, rpEnvGain), 0);
    EXPECT_FALSE(set.setParameter(-1, 1, rpEnvGain, 7));

    set.clearTable();
    EXPECT_EQ(set.m_lineCount, 8191);
    EXPECT_EQ(set.getParameter(8190, rpEnvGain), 0);
}

TEST(RaylineRegisterTest, MissingParametersOnlyCountTheLine)
{
    SimulatedDriver driver(2, 3, 64);
    RaylineParameterSet set;
    set.resetTable();
    EXPECT_TRUE(set.setParameter(3, 2, rpRepeatShoot, 200));
    EXPECT_EQ(set.m_lineCount, 4);
    for (uint32_t word : set.m_buffer)
        ASSERT_EQ(word, 0u);
    EXPECT_EQ(set.getParameter(3, rpRepeatShoot), 0);
}

TEST(RaylineRegisterTest, MultiplexerSelectionsPairChannels)
{
    SimulatedDriver driver(4, 4, 64);
    RaylineParameterSet set;
    set.resetTable();
    auto bits = [&](int line, int firstBit, int count) { return groupOneBits(set, line, firstBit, count); };

    int ids[64];
    int selections[64];
    for (int k = 0; k < 64; ++k) {
        ids[k] = 63 - k;              // entry k names channel 63 - k
        selections[k] = (63 - k) % 4; // so channel c gets c % 4
    }
    selections[0] = 9; // channel 63: above 3, written as 3
    set.writeMux(0, ids, selections, 0x0000FFFFu, 0x80000001u, 300, 600, 64);
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(bits(0, 300 + 4 * k, 2), k % 4) << "channel " << k;
        EXPECT_EQ(bits(0, 300 + 4 * k + 2, 2), (k + 32) % 4) << "channel " << k + 32;
    }
    EXPECT_EQ(bits(0, 300 + 4 * 31 + 2, 2), 3);
    EXPECT_EQ(bits(0, 600, 16), 0xFFFF);
    EXPECT_EQ(bits(0, 616, 16), 0);
    EXPECT_EQ(bits(0, 632, 1), 1);
    EXPECT_EQ(bits(0, 632 + 31, 1), 1);

    set.writeMuxCW(1, ids, selections, 300, 64);
    for (int k = 0; k < 63; ++k) {
        EXPECT_EQ(bits(1, 300 + 4 * k, 2), k % 4) << k;
        EXPECT_EQ(bits(1, 300 + 4 * k + 2, 2), k % 4) << k;
    }
    EXPECT_EQ(bits(1, 300 + 4 * 63, 4), 0xF);
}

TEST(RaylineRegisterTest, DumpWritesTheRegisterSheet)
{
    SimulatedDriver driver(2, 3, 64);
    RaylineParameterSet set;
    set.resetTable();
    ScratchFolder emptyFolder;
    set.dump(emptyFolder.path().wstring() + L"//");
    set.setParameter(1, 0, rpLineDuration, 1000);
    set.setParameter(1, 1, rpBoundMin, -1);
    ScratchFolder folder;
    set.dump(folder.path().wstring());

    std::string header = "US Register,";
    for (const RaylineParameter& row : set.parameterMap())
        header += std::string(row.name) + ",";
    header += "\r\nRegister Size (bits),";
    for (const RaylineParameter& row : set.parameterMap())
        header += std::to_string(row.bits) + ",";
    auto lineRow = [&](int line, int duration, const char* boundMin) {
        std::string text = "\r\nLine " + std::to_string(line) + ",";
        for (const RaylineParameter& row : set.parameterMap()) {
            if (row.index == rpLineDuration)
                text += "0x" + std::string(duration ? "3e8" : "4") + ",";
            else if (row.index == rpBoundMin)
                text += std::string(boundMin) + ",";
            else
                text += "0x0,";
        }
        return text;
    };

    auto onlyFile = [](const std::filesystem::path& dir) {
        return readAll(onlyDumpFile(dir, "_raylineparameters.csv"));
    };
    EXPECT_EQ(onlyFile(emptyFolder.path()), header);
    EXPECT_EQ(onlyFile(folder.path()), header + lineRow(0, 0, "0x0") + lineRow(1, 1, "0xffffffff"));
    EXPECT_NE(header.find("rpDizeMuxPostIncEnable,\r\nRegister Size (bits),8,16,9,17,0,8,11,"), std::string::npos);
}

TEST(RaylineRecordTest, FieldsKeepTheirOrder)
{
    static_assert(sizeof(SeqRLPrms) == 33 * 4);
    EXPECT_EQ(offsetof(SeqRLPrms, rxId), 0u);
    EXPECT_EQ(offsetof(SeqRLPrms, channelMask), 8u);
    EXPECT_EQ(offsetof(SeqRLPrms, lineDuration), 16u);
    EXPECT_EQ(offsetof(SeqRLPrms, lineType), 36u);
    EXPECT_EQ(offsetof(SeqRLPrms, tbs), 88u);
    EXPECT_EQ(offsetof(SeqRLPrms, repeatShoot), 128u);
    SeqRLPrms record;
    record.channelMask[0] = 0xFFFFFFFFu;
    EXPECT_GT(record.channelMask[0], 0u);
    const LineType types[] = {LineRF, LineColor, LineMPre, LinePW, LineQLNE, LineSDUVRF, LineDAQ, LineBlank};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<int>(types[i]), i);
}

} // namespace
