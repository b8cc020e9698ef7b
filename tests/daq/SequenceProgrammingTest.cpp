/*
 * Checks how acquisition parameters become timing, gain tables, front-end codes and register
 * writes. The SequenceLayoutTest cases work on the arithmetic alone. The fixture's tests set three
 * time-gain points, adjust the sequence, rayline and masks, call program(), and then read back
 * what the simulated box decoded. Programming must succeed before a run is accepted, and it is
 * refused while a run is active.
 */
#include "BoxBench.h"

#include "daq/SequenceLayout.h"

#include <bit>
#include <set>

namespace daqtest {
namespace {

using daq::SequenceLayout;
using Writes = std::vector<std::array<uint32_t, 3>>;

// A board's 32-byte tag is made of these four words, low byte first, starting at the word with the
// board's number and wrapping round. Board 1 begins with the second word and ends with the first.
constexpr std::array<uint64_t, 4> kTags = {0x18CCDCA8D0E4D69EULL, 0xA995320EA7802D29ULL, 0x850612F49F8E7F71ULL,
                                           0xC3970D8507CCD2EEULL};

TEST(SequenceLayoutTest, TimingCheck)
{
    const uint32_t masks[4] = {};
    struct Case {
        int32_t lineDuration, numSamples;
        uint8_t sampling, decimation;
        bool fits;
    };
    // 1024 samples fit a duration of 200 but not of 1, while 20 samples fit a duration of 2, so a
    // short line is refused for what it has to hold. Sampling 0 is refused even at 200, and
    // decimation fits at 2 but not at 31.
    for (const Case c : {Case{200, 1024, 40, 0, true}, Case{1, 1024, 40, 0, false}, Case{2, 20, 40, 0, true},
                         Case{200, 1024, 0, 0, false}, Case{200, 1024, 40, 31, false}, Case{200, 1024, 40, 2, true}}) {
        DaqRaylineParams r = defaultRayline(masks);
        r.lineDuration = c.lineDuration;
        r.numSamples = c.numSamples;
        r.sampling = c.sampling;
        r.decimation = c.decimation;
        EXPECT_EQ(SequenceLayout::timingFits(r), c.fits) << c.lineDuration << " " << int{c.sampling};
    }
}

TEST(SequenceLayoutTest, GainTableOfTheDefaultLine)
{
    const uint32_t masks[4] = {};
    const SequenceLayout layout(defaultRayline(masks));
    EXPECT_EQ(layout.lineClocks, 8000);
    // 8000 clocks at 40 give 200000; divided by 2350 that is 85, and two less is 83. The table
    // then has 2 * 83 - 2 = 164 values of two bytes.
    EXPECT_EQ(layout.tgcLength, 83);
    const std::array<float, 3> x = {0.0f, 0.5f, 1.0f};
    const std::array<float, 3> y = {0.5f, 0.95f, 1.0f};
    const std::vector<uint8_t> table = layout.gainTable(x, y);
    ASSERT_EQ(table.size(), 164u * 2);
    // The last two values are zero, so the gain is back at zero when the table ends.
    EXPECT_EQ(Bytes(table.end() - 4, table.end()), Bytes(4, 0));
    // Word 0 holds values 0 and 1: 984 in the low half.
    EXPECT_EQ((table[2] << 8) | table[3], 984);
    // Full scale is 1969 and fractions are cut off: 0.5 gives 984, and 0.95 gives 1870. Position
    // 0.75 lies halfway between 0.95 and 1.0, so 0.975 * 1969 gives 1919.
    EXPECT_EQ(SequenceLayout::gainValue(0.0f, x, y), 984);
    EXPECT_EQ(SequenceLayout::gainValue(0.5f, x, y), 1870);
    EXPECT_EQ(SequenceLayout::gainValue(0.75f, x, y), 1919);
    // Points never set: a ramp to full scale.
    const std::array<float, 3> zero{};
    for (const float f : {0.0f, 0.25f, 0.5f, 0.999f})
        EXPECT_EQ(SequenceLayout::gainValue(f, zero, zero), static_cast<uint16_t>(f * 1969.0f)) << f;

    DaqRaylineParams shortLine = defaultRayline(masks);
    // A delay as long as the line leaves no time for the table: the length works out as 0 / 2350 -
    // 2, below zero.
    shortLine.gainDelay = 200;
    EXPECT_FALSE(SequenceLayout(shortLine).gainTableFits());
}

TEST(SequenceLayoutTest, FrontEndCodes)
{
    struct Case {
        int32_t antiAlias, highPass, lna, pga;
        uint8_t antiAliasCode, highPassCode, gainCode;
    };
    // A selection outside its range falls back to a default, 0x30 for the anti-alias filter and 0
    // for the others. The gain code holds the PGA selection two bits above the LNA one, so PGA 2
    // with LNA 1 is 0x09.
    for (const Case c : {Case{7, 0, 0, 0, 0x30, 0, 0}, Case{8, 3, 1, 2, 0x80, 3, 0x09}, Case{0, 7, 2, 3, 0x00, 7, 0x0E},
                         Case{15, 8, 3, 4, 0x30, 0, 0}, Case{-1, -1, -1, -1, 0x30, 0, 0}}) {
        DaqSequenceParams p = defaultSequence();
        p.antiAliasSelect = c.antiAlias;
        p.highPassSelect = c.highPass;
        p.lnaGain = c.lna;
        p.pgaGain = c.pga;
        const auto codes = SequenceLayout::frontEndCodes(p);
        EXPECT_EQ(codes.antiAlias, c.antiAliasCode) << c.antiAlias;
        EXPECT_EQ(codes.highPass, c.highPassCode) << c.highPass;
        EXPECT_EQ(codes.pga | codes.lna, c.gainCode) << c.pga << " " << c.lna;
    }
}

class SequenceProgrammingTest : public LibraryTest {
protected:
    void SetUp() override
    {
        startLibrary();
        // The same points as in the gain table test, so 984 and 1870 are expected again at the
        // start and the middle.
        daqTgcSetX(2, 1.0f, 0);
        daqTgcSetX(1, 0.5f, 0);
        daqTgcSetX(0, 0.0f, 0);
        daqTgcSetY(2, 1.0f, 0);
        daqTgcSetY(1, 0.95f, 0);
        daqTgcSetY(0, 0.5f, 0);
    }

    int32_t program() { return daqProgramSequence(&sequence, &rayline, 0); }

    DaqSequenceParams sequence = defaultSequence();
    uint32_t masks[4] = {0xFFFFFFFF, 0x0000FFFF, 0x80000001, 0x5};
    // Refers to masks, so a test can change the array in place before program(). The array has to
    // be declared first because this initialiser uses it.
    DaqRaylineParams rayline = defaultRayline(masks);
};

TEST_F(SequenceProgrammingTest, TheBoxDecodesWhatWasProgrammed)
{
    rayline.gainOffset = 100;  // code 123
    rayline.gainDelay = 3;
    rayline.decimation = 1;
    rayline.lineDuration = 400;
    sequence.antiAliasSelect = 8;
    sequence.pgaGain = 2;
    sequence.lnaGain = 1;
    sequence.highPassSelect = 5;
    ASSERT_EQ(program(), 1) << lastError();
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(daqSequenceIsProgrammed(0), 1);

    const platform::UsbSimulatedSequence seq = box->sequence();
    EXPECT_EQ(seq.gainDelay4, 12u);
    EXPECT_EQ(seq.gainOffsetCode, 123u);
    // 16000 clocks at 40 give 400000, and the delay of 12 takes off 3000. 397000 / 2350 is 168, so
    // the length is 166 and the table has 330 gains.
    EXPECT_EQ(seq.tgcLength, (16000 * 1000 / 40 - 12 * 250) / 2350 - 2u);
    for (size_t b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        const auto& board = seq.boards[b];
        EXPECT_EQ(board.mask, masks[b]);
        EXPECT_EQ(board.activeCount, static_cast<uint32_t>(std::popcount(masks[b])));
        EXPECT_EQ(board.samples, 1024u);
        EXPECT_EQ(board.rxDelaySamples, 240);
        EXPECT_EQ(board.decimation, 1u);
        EXPECT_TRUE(board.fillerIntact);
        for (size_t k = 0; k < 4; ++k) {
            for (size_t i = 0; i < 8; ++i)
                EXPECT_EQ(board.tag[8 * k + i], static_cast<uint8_t>(kTags[(k + b) % 4] >> (8 * i))) << k << i;
        }
    }
    EXPECT_EQ(seq.boards[1].activeCount, 16u);

    const std::vector<uint16_t> gains = box->gainValues();
    const size_t count = 2 * seq.tgcLength - 2;
    ASSERT_EQ(gains.size(), count);
    EXPECT_EQ(gains[0], 984);
    // Entry 165 of 330 sits at position 0.5, where the second gain point applies.
    EXPECT_EQ(gains[count / 2], 1870);
    EXPECT_EQ(gains[count - 1], 0);
    EXPECT_EQ(gains[count - 2], 0);

    for (int b = 0; b < 4; ++b) {
        for (int chip = 0; chip < 4; ++chip) {
            EXPECT_EQ(box->frontEndRegister(b, chip, 0x0F), 0x80);
            EXPECT_EQ(box->frontEndRegister(b, chip, 0x2B), 0x45);
            EXPECT_EQ(box->frontEndRegister(b, chip, 0x11), 0x09);
        }
        EXPECT_EQ(box->receiveRegister(b, 0x109), 15u);
        EXPECT_EQ(box->receiveRegister(b, 5), 0u);
        EXPECT_EQ(box->receiveRegister(b, 0x10B), 1u);  // version 1.0 starts internally
        EXPECT_EQ(box->mainRegister(16 + b), static_cast<uint32_t>(std::popcount(masks[b])));
        EXPECT_EQ(box->mainRegister(20 + b), masks[b]);
    }
    EXPECT_EQ(box->mainRegister(0x105), 16000u);
    EXPECT_EQ(box->mainRegister(0), 9u);
    // 50 percent of 1969 is 984 in whole numbers, placed from bit 18 upwards.
    EXPECT_EQ(box->mainRegister(0x20), (50u * 1969 / 100) << 18 | 3);
    EXPECT_EQ(box->mainRegister(5), 0u);
    EXPECT_EQ(box->configRegister(32), 5);
}

TEST_F(SequenceProgrammingTest, OnlyTheBoardsInUseAreAskedForTheirStatus)
{
    masks[0] = 0;
    masks[1] = 0x0000FFFF;
    masks[2] = 0;
    masks[3] = 0;
    ASSERT_EQ(program(), 1) << lastError();
    // A set, because a status register may be polled more than once and the question is which
    // board and register were asked, not how often.
    std::set<std::pair<uint32_t, uint32_t>> statusReads;
    for (const Bytes& p : box->written(0x01)) {
        if (p.size() != 9)
            continue;
        // A read command carries its address high byte first in bytes 5 to 7 and its target in
        // byte 8. Targets of the three boards with an empty mask must not show up here.
        const uint32_t address = (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7];
        if (p[0] == 0x0C && (address == 16 || address == 7))
            statusReads.insert({p[8], address});
    }
    EXPECT_EQ(statusReads, (std::set<std::pair<uint32_t, uint32_t>>{{6, 16}, {6, 7}}));
    EXPECT_EQ(box->sequence().boards[1].activeCount, 16u);
}

TEST_F(SequenceProgrammingTest, RefusalsAndFailures)
{
    rayline.lineDuration = 1;
    daq::DaqLibrary::instance().appendError(" earlier");
    EXPECT_EQ(program(), 0);
    // The timing refusal replaces the earlier text. The gain table refusal further down appends to
    // it, which is why both sentences are expected there.
    EXPECT_EQ(lastError(), "Line duration is too short for number of samples specified");

    // A line too short for the time-gain table: nothing but the probe is sent.
    rayline.lineDuration = 200;
    rayline.gainDelay = 200;
    box->clearRecord();
    EXPECT_EQ(program(), 0);
    EXPECT_EQ(lastError(), "Line duration is too short for number of samples specified Line duration is too short "
                           "for the time-gain table");
    for (const auto& w : registerWrites())
        EXPECT_TRUE(w[1] >= 256 && w[1] <= 259) << w[0] << " " << w[1];
    EXPECT_EQ(daqSequenceIsProgrammed(0), 0);

    rayline.gainDelay = 0;
    daq::DaqLibrary::instance().clearError();
    // Register 16 must read 0x0F and register 7 must read 0x01 for a board to pass. Each is broken
    // on a different board and then restored, so the message has to name the right one.
    box->setReceiveRegister(2, 16, 0x07);
    EXPECT_EQ(program(), 0);
    EXPECT_EQ(lastError(), "RX board PLL/DCM did not lock for RX board 2");
    box->setReceiveRegister(2, 16, 0x0F);
    box->setReceiveRegister(3, 7, 0x00);
    EXPECT_EQ(program(), 0);
    EXPECT_EQ(lastError(), "DDR2 initialization failed for RX board 3");
    box->setReceiveRegister(3, 7, 0x01);

    daq::DaqLibrary::instance().clearError();
    // The box stays busy for 100 reads and the library gives up after ten, leaving the sequence
    // unprogrammed. Three busy reads are within that limit, and programming succeeds.
    box->setSequenceBusyReads(100);
    box->clearRecord();
    EXPECT_EQ(program(), 0);
    EXPECT_EQ(lastError(), " Timed out while V5 local was busy");
    size_t statusReads = 0;
    for (const Bytes& p : box->written(0x01))
        statusReads += p == Bytes{0xA3, 1, 34} ? 1 : 0;
    EXPECT_EQ(statusReads, 10u);
    EXPECT_EQ(daqSequenceIsProgrammed(0), 0);
    box->setSequenceBusyReads(3);
    EXPECT_EQ(program(), 1);

    slot().running = 1;
    EXPECT_EQ(program(), 0);
    slot().running = 0;
}

TEST_F(SequenceProgrammingTest, RunAndStopSendTheirRegistersInOrder)
{
    sequence.startSelect = 0;  // start mode 4
    sequence.resetSelect = 1;
    EXPECT_EQ(daqRun(0), 0);  // not programmed
    ASSERT_EQ(program(), 1) << lastError();
    // Without this the simulated memories could fill and end the run before the checks.
    box->setAutoFill(false);
    box->clearRecord();
    ASSERT_EQ(daqRun(0), 1) << lastError();
    EXPECT_EQ(daqIsRunning(0), 1);
    EXPECT_TRUE(box->acquiring());
    Writes mainWrites;
    std::vector<Bytes> configWrites;
    for (const auto& w : registerWrites()) {
        if (w[0] == 0)
            mainWrites.push_back(w);
    }
    for (const Bytes& p : box->written(0x01)) {
        if (p[0] == 0xA2)
            configWrites.push_back(p);
    }
    // The order is part of the check, as the whole list is compared. The two writes to 0x107 set
    // panel state 1 with the same bit 7 strobe that daqSetLEDs() uses; stopping does it with state
    // 3.
    EXPECT_EQ(mainWrites, (Writes{{0, 0x106, 6}, {0, 5, 0}, {0, 5, 0}, {0, 5, 1}, {0, 5, 0}, {0, 0x106, 5},
                                  {0, 5, 2}, {0, 0x107, 0x81}, {0, 0x107, 1}}));
    EXPECT_EQ(configWrites, (std::vector<Bytes>{{0xA2, 1, 8, 1}, {0xA2, 1, 8, 0x11}}));

    box->clearRecord();
    ASSERT_EQ(daqStop(0), 1);
    EXPECT_EQ(registerWrites(), (Writes{{0, 0x106, 6}, {0, 5, 0}, {18, 5, 0xA0}, {18, 5, 0x80}, {0, 0x107, 0x83},
                                        {0, 0x107, 3}}));
    EXPECT_EQ(daqIsRunning(0), 0);
    EXPECT_FALSE(box->acquiring());
    // A second stop is refused with a message instead of sending the registers again as a success.
    EXPECT_EQ(daqStop(0), 0);
    EXPECT_EQ(lastError(), " daq is already in stopped");
}

} // namespace
} // namespace daqtest
