/*
 * Runs daqInit against a simulated box and checks what reached it: bitstream bytes, register
 * values, progress reports and the error text when a step fails. The fixture writes the firmware
 * files and tells the box which sizes to expect; bringUp then makes one complete pass, while the
 * failure tests spoil a single input before calling daqInit. Progress reports land in the fixture
 * through onProgress, so the callback has to be set before daqInit runs. The last tests drive
 * single steps through daqDoAdvanced, or probe daqIsInitialized, on a box that is already
 * configured.
 */
#include "BoxBench.h"

#include "daq/ReceiveBoards.h"

#include <atomic>
#include <thread>

namespace daqtest {
namespace {

// The synthesizer programs, as the CDCE62005 datasheet words for 80 MHz and
// for the standard sampling clock.
constexpr std::array<uint32_t, 9> kClock80 = {0xEB020320, 0xEB020301, 0xEB020302, 0xEB020303, 0xEB020314,
                                              0x101C0E75, 0x848F0B46, 0xBD1877F7, 0x20009D68};
constexpr std::array<uint32_t, 9> kClock = {0x83400020, 0x83400001, 0x83400002, 0x83400003, 0xEB820314,
                                            0x101C0E75, 0x008F0B46, 0xBD1877F7, 0x20009D78};

// Both vectors grow together, one entry per callback, so equal positions belong to the same
// report.
struct Progress {
    std::vector<int32_t> values;
    std::vector<ECallbackSources> sources;
    bool stopInitOnFirst = false;
};

void onProgress(void* user, int32_t value, ECallbackSources source)
{
    auto* progress = static_cast<Progress*>(user);
    progress->values.push_back(value);
    progress->sources.push_back(source);
    // The value is stored first, so a size of 1 means the first report. Joining the thread makes
    // the stop take effect before the callback returns to the upload.
    if (progress->stopInitOnFirst && progress->values.size() == 1)
        std::thread([] { daqStopInit(0); }).join();
}

class BringUpTest : public LibraryTest {
protected:
    void SetUp() override
    {
        startLibrary(Box::Version::V1_0, false);
        daqSetFirmwarePath(dir.path().c_str());
        daqSetCallback(&onProgress, &progress, 0);
        writeMain(185);
        // Each receive file is 145 filler bytes, which must not reach the boards, followed by 1300
        // bytes of payload. Both variants get the same content, so bringUp can compare against one
        // expected value.
        receive = pattern(1300, 9);
        Bytes file(145, 0xEE);
        file.insert(file.end(), receive.begin(), receive.end());
        dir.write("1.0/daqrx.bit", std::string(file.begin(), file.end()));
        dir.write("1.0/daqrx80.bit", std::string(file.begin(), file.end()));
        // The main file has 185 bytes and its first 61 are not sent, which leaves 124.
        box->setMainBitstreamSize(124);
        box->setReceiveBitstreamSize(1300);
    }

    void writeMain(size_t size, const std::string& name = "1.0/daqv5main.bit")
    {
        main = pattern(size, 3);
        // Callers also ask for size 0, where there is no byte 15 to set.
        if (size > 15)
            main[15] = 0;
        dir.write(name, std::string(main.begin(), main.end()));
    }

    void bringUp(bool use80);

    std::vector<Bytes> mainChunks() const
    {
        std::vector<Bytes> chunks;
        // Only packets that begin with 0xA1 carry the main bitstream. Their two leading bytes are
        // dropped, so a 64-byte packet gives a chunk of 62.
        for (const Bytes& p : box->written(0x01)) {
            if (p[0] == 0xA1)
                chunks.emplace_back(p.begin() + 2, p.end());
        }
        return chunks;
    }

    TempDir dir;
    Progress progress;
    Bytes main;
    Bytes receive;
};

void BringUpTest::bringUp(bool use80)
{
    ASSERT_EQ(daqIsInitialized(0), 0);
    ASSERT_EQ(daqInit(use80, 0), 1) << lastError();
    EXPECT_EQ(lastError(), "");
    EXPECT_TRUE(box->mainConfigured());
    EXPECT_TRUE(box->receiveConfigured());
    EXPECT_EQ(box->mainBitstream(), Bytes(main.begin() + 61, main.end()));
    EXPECT_EQ(box->memory(16), receive);
    // The 124 bytes travel as 62 + 62. For the receive payload, the block at offset 1024 reports
    // 49 + 51200 / 1300 = 49 + 39 = 88 in integer arithmetic.
    const std::vector<Bytes> chunks = mainChunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size(), 62u);
    // Main bitstream from its chunks' offsets, then the receive blocks after the first.
    EXPECT_EQ(progress.values, (std::vector<int32_t>{16, 32, 49 + 50 * 1024 / 1300, 99}));
    EXPECT_EQ(progress.sources, std::vector<ECallbackSources>(4, eCallbackUpload));
    EXPECT_EQ(box->mainRegister(0x107), 3u);
    EXPECT_EQ(box->mainRegister(1), 255u);
    // The initializing flag stays at 1 after a successful daqInit; a stopped one leaves it at 0.
    EXPECT_EQ(daqIsInitializing(0), 1);
    EXPECT_EQ(daqIsInitialized(0), 1);
    const auto& clock = use80 ? kClock80 : kClock;
    for (int board = 0; board < 4; ++board) {
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(box->synthesizerRegister(board, i), clock[static_cast<size_t>(i)]) << board << " " << i;
        for (int chip = 0; chip < 4; ++chip) {
            EXPECT_EQ(box->frontEndRegister(board, chip, 0x21), use80 ? 0x82 : 0x80);
            EXPECT_EQ(box->frontEndRegister(board, chip, 0x1C), use80 ? 0x03 : 0x0F);
            EXPECT_EQ(box->frontEndRegister(board, chip, 0x0D), 0x00);  // back to normal mode
            EXPECT_EQ(box->frontEndRegister(board, chip, 0x2B), 0x40);
        }
        EXPECT_EQ(box->receiveRegister(board, 0x700), 0x8Fu);
    }
    // Initialised: a second call leaves the box alone.
    progress = {};
    EXPECT_EQ(daqInit(use80, 0), 1);
    EXPECT_TRUE(progress.values.empty());
}

TEST_F(BringUpTest, ConfiguresBothFpgasClocksAndFrontEnds)
{
    bringUp(false);
}

TEST_F(BringUpTest, ConfiguresThe80MegahertzVariant)
{
    // With the standard file emptied, the bring-up can succeed only if it reads daqrx80.bit.
    dir.write("1.0/daqrx.bit", "");
    bringUp(true);
}

TEST_F(BringUpTest, MainBitstreamProblemsFailBeforeProgramming)
{
    struct Case {
        size_t size;
        const char* text;
    };
    // Sending starts at offset 61. A file of 61 bytes has nothing there, one of 60 ends before it,
    // and an empty file gives the same text as a missing one.
    for (const Case c : {Case{61, " start of read is past end of file"}, Case{60, " file is too small"},
                         Case{0, " could not open file"}}) {
        SCOPED_TRACE(c.size);
        writeMain(c.size);
        box->clearRecord();
        EXPECT_EQ(daqInit(0, 0), 0);
        // The match is exact, so no text from the previous case may linger.
        EXPECT_EQ(lastError(), std::string(c.text) + " Uploading Main Bitstream Failed");
        EXPECT_TRUE(mainChunks().empty());
        EXPECT_FALSE(box->mainConfigured());
    }
    std::filesystem::remove(dir.path() / "1.0/daqv5main.bit");
    EXPECT_EQ(daqInit(0, 0), 0);
    EXPECT_EQ(lastError(), " could not open file Uploading Main Bitstream Failed");
}

TEST_F(BringUpTest, StopInitFromAnotherThreadEndsTheMainUpload)
{
    progress.stopInitOnFirst = true;
    EXPECT_EQ(daqInit(0, 0), 0);
    EXPECT_EQ(lastError(), " Uploading Main Bitstream Failed");
    // The stop comes from the first report, after one chunk has gone out, so the second of the two
    // is never sent.
    EXPECT_EQ(mainChunks().size(), 1u);
    EXPECT_EQ(daqIsInitializing(0), 0);
    EXPECT_FALSE(box->mainConfigured());
}

TEST_F(BringUpTest, ReceiveBitstreamOfHeaderOnlyIsRefusedUnsent)
{
    dir.write("1.0/daqrx.bit", std::string(145, 'x'));
    EXPECT_EQ(daqInit(0, 0), 0);
    EXPECT_EQ(lastError(), " file is too small Uploading RX FPGA Failed");
    // The packet 0xA2, 1, 16, 1 writes 1 to configuration register 16. The file has to be refused
    // before that write, not just before the first data on pipe 0x02.
    for (const Bytes& p : box->written(0x01))
        EXPECT_NE(p, (Bytes{0xA2, 1, 16, 1})) << "timeouts were turned off";
    EXPECT_TRUE(box->written(0x02).empty());
}

TEST_F(BringUpTest, FrontEndWithAnotherIdentifierFailsPhaseAlignment)
{
    // One wrong chip among the sixteen is enough to fail the whole call.
    box->setFrontEndId(1, 2, 0x2F);
    EXPECT_EQ(daqInit(0, 0), 0);
    EXPECT_EQ(lastError(), " Programming RX Phase Alignment Failed");
}

TEST_F(BringUpTest, SynthesizerThatDoesNotLockFailsTheClockProgram)
{
    box->setSynthesizerLocks(3, false);
    EXPECT_EQ(daqInit(0, 0), 0);
    EXPECT_EQ(lastError(), " Programming RX Clock Failed");
}

// How many byte writes reached a board's synthesizer word register 6.
size_t synthesizerWords(const std::vector<std::array<uint32_t, 3>>& writes, int board)
{
    size_t n = 0;
    for (const auto& w : writes)
        n += w[0] == daq::ReceiveBoards::target(board) && w[1] == 6 ? 1 : 0;
    return n;
}

TEST_F(BringUpTest, LockedSynthesizerThatReadsBackItsProgramIsLeftAlone)
{
    // Boards 0 to 2 are selected by the three ones in the call below. Boards 0 and 1 hold the
    // right program, and board 2 differs in one word.
    box->configureAll();
    for (int board = 0; board < 4; ++board)
        box->presetSynthesizer(board, kClock);
    std::array<uint32_t, 9> changed = kClock;
    // Flips bit 8 alone, 0x101C0E75 to 0x101C0F75. The low four bits, which equal the word's index
    // in both tables, stay 5.
    changed[5] ^= 0x100;
    box->presetSynthesizer(2, changed);
    box->setSynthesizerLocks(1, true);
    box->clearRecord();
    ASSERT_EQ(daqDoAdvanced(10, 1, 1, 1, 0, 0), 1);
    const auto writes = registerWrites();
    EXPECT_EQ(synthesizerWords(writes, 0), 9u);        // read-back commands only
    EXPECT_EQ(synthesizerWords(writes, 1), 9u);
    EXPECT_EQ(synthesizerWords(writes, 2), 9u + 10u);  // read back, then programmed
    EXPECT_EQ(synthesizerWords(writes, 3), 0u);        // not asked for
    EXPECT_EQ(box->synthesizerRegister(2, 5), kClock[5]);
    ASSERT_FALSE(writes.empty());
    // Target 18 addresses all boards at once, so this first write is not limited to the selected
    // ones.
    EXPECT_EQ(writes[0], (std::array<uint32_t, 3>{18, 10, 47}));
}

TEST_F(BringUpTest, FrontEndInitialisationOnChosenBoards)
{
    box->configureAll();
    box->setFrontEndId(0, 1, 0x2F);
    // Board 0 has the chip with the wrong identifier, so selecting it fails. The next call selects
    // boards 1 and 3 and succeeds, because board 0 is not looked at.
    EXPECT_EQ(daqDoAdvanced(9, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(daqDoAdvanced(9, 0, 1, 0, 1, 0), 1);
    EXPECT_EQ(box->frontEndRegister(1, 3, 0x19), 0x56);
    EXPECT_EQ(box->frontEndRegister(2, 3, 0x19), 0x00);  // board 2 was not asked for
}

TEST_F(BringUpTest, InitializedProbeWritesAndReadsBackEveryBoard)
{
    EXPECT_EQ(daqIsInitialized(0), 0);  // receive FPGAs not configured
    box->configureAll();
    box->clearRecord();
    EXPECT_EQ(daqIsInitialized(0), 1);
    const auto writes = registerWrites();
    // Four boards times the four registers 256 to 259 make 16 writes, from target 3 for the first
    // board to target 12 for the last. The written value is not fixed, so only its upper bound is
    // checked.
    ASSERT_EQ(writes.size(), 16u);
    EXPECT_EQ(writes[0][0], 3u);
    EXPECT_EQ(writes[0][1], 256u);
    EXPECT_LE(writes[0][2], 255u);
    EXPECT_EQ(writes[15][0], 12u);
    EXPECT_EQ(writes[15][1], 259u);

    // Running or downloading answers without asking the box.
    box->clearRecord();
    slot().running = 1;
    EXPECT_EQ(daqIsInitialized(0), 1);
    slot().running = 0;
    slot().downloading = 1;
    EXPECT_EQ(daqIsInitialized(0), 1);
    slot().downloading = 0;
    EXPECT_TRUE(box->transfers().empty());
    EXPECT_EQ(daqIsInitialized(3), 0);
}

} // namespace
} // namespace daqtest
