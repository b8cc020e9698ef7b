#include "DriverFixture.h"

#include <algorithm>
#include <array>

namespace {

using SerialEepromTest = DriverTest;
using Kind = simulators::PciTraceEntry::Kind;

size_t countKind(const simulators::PciTrace& trace, Kind kind)
{
    return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const auto& e) { return e.kind == kind; }));
}

TEST_F(SerialEepromTest, BadRangesReadNothing)
{
    KvzDriver& driver = open(3);
    struct Case {
        int offset;
        int count;
    };
    std::array<uint8_t, 300> data{};
    for (const Case& c : {Case{1, 4}, Case{0, 0}, Case{0, 1}, Case{2, 3}, Case{-2, 4}, Case{252, 4}, Case{200, 56}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.count);
        EXPECT_EQ(driver.readEEPROM(data.data(), c.offset, c.count), 0);
    }
    EXPECT_EQ(driver.readUserEEPROM(data.data(), 150, 8), 0); // 250 + 8 passes 255
    EXPECT_TRUE(board->trace().empty());
    EXPECT_EQ(board->eepromWordsRead(), 0u);
}

TEST_F(SerialEepromTest, ReadsWordsHighByteFirst)
{
    KvzDriver& driver = open(3);
    for (size_t word = 70; word < 80; ++word)
        board->setEepromWord(word, static_cast<uint16_t>(0x1100 * (word - 70) + word));
    std::array<uint8_t, 8> data{};
    ASSERT_EQ(driver.readUserEEPROM(data.data(), 50, 8), 8);
    // Bytes 150 to 157 are words 75 to 78.
    const std::array<uint8_t, 8> expected{0x55, 75, 0x66, 76, 0x77, 77, 0x88, 78};
    EXPECT_EQ(data, expected);
    EXPECT_EQ(board->eepromWordsRead(), 4u);
    EXPECT_EQ(countKind(board->trace(), Kind::Wait), 0u);
    EXPECT_EQ(countKind(board->trace(), Kind::RegisterWrite), 0u); // all on the bridge's CNTRL
}

TEST_F(SerialEepromTest, WrittenBlockReadsBackWithAProgrammingWaitPerWord)
{
    KvzDriver& driver = open(2);
    const std::array<uint8_t, 6> block{0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF};
    ASSERT_EQ(driver.writeUserEEPROM(block.data(), 20, 6), 6);
    EXPECT_EQ(board->eepromWord(60), 0x1234);
    EXPECT_EQ(board->eepromWord(61), 0xABCD);
    EXPECT_EQ(board->eepromWord(62), 0x00FF);
    EXPECT_EQ(board->eepromWord(63), 0xFFFF);
    EXPECT_EQ(board->eepromWordsWritten(), 3u);

    // Each word is followed by its 15 ms wait before the next command starts.
    const auto trace = board->trace();
    std::vector<size_t> waits;
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i].kind == Kind::Wait)
            waits.push_back(i);
    ASSERT_EQ(waits.size(), 3u);
    for (size_t i : waits) {
        EXPECT_EQ(trace[i].value, 15000u);
        ASSERT_GE(i, 1u);
        EXPECT_EQ(trace[i - 1].kind, Kind::ConfigWrite);
        EXPECT_EQ(trace[i - 1].value & (1u << 25), 0u); // chip select already off
    }

    std::array<uint8_t, 6> back{};
    ASSERT_EQ(driver.readUserEEPROM(back.data(), 20, 6), 6);
    EXPECT_EQ(back, block);
}

TEST_F(SerialEepromTest, EmptyWriteOnlyEnablesAndDisables)
{
    KvzDriver& driver = open(3);
    const uint8_t none = 0;
    EXPECT_EQ(driver.writeEEPROM(&none, 10, 0), 0);
    EXPECT_EQ(board->eepromWordsWritten(), 0u);
    const auto trace = board->trace();
    EXPECT_EQ(countKind(trace, Kind::Wait), 0u);
    // Two commands of 11 bits, each bit three line changes, plus the selects.
    EXPECT_EQ(countKind(trace, Kind::ConfigWrite), 2u * (11 * 3 + 2));

    EXPECT_EQ(driver.writeEEPROM(&none, 1, 2), 0);
    EXPECT_EQ(driver.writeEEPROM(&none, 254, 2), 0);
}

TEST_F(SerialEepromTest, NothingWithoutAnOpenCard)
{
    plug(3);
    KvzDriver& driver = make(3);
    std::array<uint8_t, 4> data{1, 2, 3, 4};
    EXPECT_EQ(driver.readEEPROM(data.data(), 0, 4), 0);
    EXPECT_EQ(driver.writeEEPROM(data.data(), 0, 4), 0);
}

TEST_F(SerialEepromTest, EraseClearsOneAreaOnly)
{
    KvzDriver& driver = open(3);
    driver.eraseUserEEPROM();
    EXPECT_EQ(board->eepromWord(49), 0xFFFF);
    EXPECT_EQ(board->eepromWord(50), 0);
    EXPECT_EQ(board->eepromWord(127), 0);
    EXPECT_EQ(board->eepromWord(128), 0xFFFF);
    driver.eraseEEPROM();
    EXPECT_EQ(board->eepromWord(0), 0);
    EXPECT_EQ(board->eepromWord(49), 0);
}

} // namespace
