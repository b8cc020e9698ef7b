/*
 * Loads Intel hex files into a simulated USB controller and checks the control requests sent, the
 * memory they leave behind and the message given on failure. The fixture plugs in a box and keeps
 * the handle from the attach event; load() writes hex text to a temporary file, loadFile() runs a
 * loader on it, and requests() returns the resulting traffic on pipe 0. A successful load holds
 * the CPU, writes the data in chunks and lets the CPU run again. HexImage and BootstrapFirmware
 * are also tested alone, without a box.
 */
#include "BoxBench.h"

#include "daq/BootstrapFirmware.h"
#include "daq/FirmwareLoader.h"
#include "daq/HexImage.h"
#include "Eventually.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>

extern char** environ;

namespace daqtest {
namespace {

using SetupBytes = std::array<uint8_t, 8>;

// Builds the eight setup bytes of a vendor request to the device, with value and length low byte
// first and the index zero. For example, setupOf(0xA0, 0x0240, 36) gives 40 A0 40 02 00 00 24 00.
SetupBytes setupOf(uint8_t request, uint16_t value, uint16_t length)
{
    return {0x40, request, static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8), 0, 0,
            static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
}

// Holding and releasing the CPU share this setup, a one-byte write to 0xE600. The data byte tells
// them apart, 1 for hold and 0 for run, which is why isCpu() compares both.
const SetupBytes kHold = setupOf(0xA0, 0xE600, 1);

class FirmwareLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit->plug(box);
        platform::UsbKitEvents events;
        events.attach = [this](const platform::UsbDeviceInfo& info) {
            handle = info.handle;
            return true;
        };
        // The handle arrives through the attach event, so the kit has to be idle before it is
        // checked. A handle still at zero means that no device was attached.
        ASSERT_EQ(kit->start({{Box::kVendorId, 0}}, events), 0u);
        ASSERT_TRUE(kit->waitIdle(kvztest::kPatience));
        ASSERT_NE(handle.load(), 0u);
    }

    bool load(const std::string& hexText)
    {
        return loadFile(dir.store("cypress.hex", hexText));
    }

    bool loadFile(const std::string& path)
    {
        // A new loader is made for each load, and its message is copied out before the loader goes
        // out of scope.
        daq::FirmwareLoader loader(*kit, handle);
        const bool ok = loader.load(path);
        message = loader.message();
        return ok;
    }

    std::vector<platform::UsbSimulatedTransfer> requests() const
    {
        std::vector<platform::UsbSimulatedTransfer> result;
        // Pipe resets and traffic on other pipes are dropped, so the tests can count requests by
        // index.
        for (const auto& t : box->transfers()) {
            if (t.pipe == 0 && !t.pipeReset)
                result.push_back(t);
        }
        return result;
    }

    static bool isCpu(const platform::UsbSimulatedTransfer& t, uint8_t value)
    {
        return t.setup == kHold && t.data == Bytes{value};
    }

    TempDir dir;
    std::shared_ptr<platform::UsbSimulatedKit> kit = std::make_shared<platform::UsbSimulatedKit>();
    std::shared_ptr<Box> box = std::make_shared<Box>(Box::Version::V1_0, false);
    std::atomic<platform::UsbDeviceHandle> handle{0};
    std::string message;
};

TEST_F(FirmwareLoaderTest, OneSmallRecordIsOneChunkBetweenHoldAndRun)
{
    ASSERT_TRUE(load(hexRecord(0, 0x0000, {0x02, 0x11, 0x22}) + hexEnd())) << message;
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(isCpu(sent[0], 1));
    EXPECT_EQ(sent[1].setup, (SetupBytes{0x40, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00}));
    EXPECT_EQ(sent[1].data, (Bytes{0x02, 0x11, 0x22}));
    EXPECT_TRUE(isCpu(sent[2], 0));
    EXPECT_EQ(message, "");
    // The controller left the bus and came back with its firmware running.
    EXPECT_EQ(box->productId(), 0x1004);
    EXPECT_TRUE(kit->waitIdle(kvztest::kPatience));
    // The first attach came from SetUp(). The single detach and the second attach belong to the
    // controller restarting with the loaded firmware.
    EXPECT_EQ(kit->detachesDelivered(), 1u);
    EXPECT_EQ(kit->attachesDelivered(), 2u);
}

TEST_F(FirmwareLoaderTest, HundredByteSegmentGoesAsTwoChunks)
{
    const Bytes data = pattern(100);
    std::string hex;
    // Six records of 16 bytes and one of 4 follow each other without a gap and are joined before
    // sending. The 100 bytes then go as 64 at 0x0200 and 36 at 0x0240, however the file cut them.
    for (size_t at = 0; at < data.size(); at += 16) {
        const size_t n = std::min<size_t>(16, data.size() - at);
        hex += hexRecord(0, static_cast<uint16_t>(0x0200 + at), Bytes(data.begin() + at, data.begin() + at + n));
    }
    ASSERT_TRUE(load(hex + hexEnd())) << message;
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1].setup, setupOf(0xA0, 0x0200, 64));
    EXPECT_EQ(sent[2].setup, setupOf(0xA0, 0x0240, 36));
    EXPECT_EQ(box->controllerMemory(0x0200, 100), data);
}

TEST_F(FirmwareLoaderTest, HighRecordLoadsTheBootstrapFirstAndWritesThroughIt)
{
    const Bytes high = pattern(16, 9);
    const Bytes low = pattern(4, 3);
    ASSERT_TRUE(load(hexRecord(0, 0x3000, high) + hexRecord(0, 0x0010, low) + hexEnd())) << message;
    const auto sent = requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(isCpu(sent[0], 1));
    // The bootstrap: 3456 bytes from address 0 in 64-byte chunks, then run.
    size_t i = 1;
    uint32_t expected = 0;
    // The hold request also uses 0xA0, so it is excluded by its full setup. The loop leaves i at
    // the first request after the bootstrap: 3456 / 64 = 54 chunks put it at 55.
    while (i < sent.size() && sent[i].setup[1] == 0xA0 && sent[i].setup != kHold) {
        EXPECT_EQ(sent[i].setup[2] | (sent[i].setup[3] << 8), static_cast<int>(expected));
        expected += static_cast<uint32_t>(sent[i].data.size());
        ++i;
    }
    EXPECT_EQ(expected, daq::BootstrapFirmware::kSize);
    // Five requests remain: run the bootstrap, write 0x3000 through it with request 0xA3, hold
    // again, write 0x0010 directly with 0xA0, and run the loaded firmware. The high data goes out
    // while the bootstrap is running, the low data while the CPU is held.
    ASSERT_EQ(sent.size(), i + 5);
    EXPECT_TRUE(isCpu(sent[i], 0));
    EXPECT_EQ(sent[i + 1].setup, setupOf(0xA3, 0x3000, 16));
    EXPECT_TRUE(isCpu(sent[i + 2], 1));
    EXPECT_EQ(sent[i + 3].setup, setupOf(0xA0, 0x0010, 4));
    EXPECT_TRUE(isCpu(sent[i + 4], 0));
    EXPECT_EQ(box->controllerMemory(0x3000, 16), high);
    EXPECT_EQ(box->productId(), 0x1004);
}

TEST_F(FirmwareLoaderTest, BlankAfterColonShiftsTheColumns)
{
    // ": 03 0100 00 A1B2C3" followed by the checksum.
    const std::string line = ": 03 0100 00 A1B2C3" + hexRecord(0, 0x0100, {0xA1, 0xB2, 0xC3}).substr(15, 2) + "\n";
    // The checksum is cut from columns 15 and 16 of the same record without blanks: a colon, eight
    // digits of count, address and type, and six of data come before it.
    ASSERT_TRUE(load(line + hexEnd())) << message;
    EXPECT_EQ(box->controllerMemory(0x0100, 3), (Bytes{0xA1, 0xB2, 0xC3}));
}

struct Refusal {
    const char* name;
    std::string hex;
    std::string message;
};

TEST_F(FirmwareLoaderTest, BadFilesAreRefusedBeforeAnythingIsSent)
{
    const std::string good = hexRecord(0, 0x0000, {1, 2, 3});
    std::string tooLong = ":" + std::string(300, '0') + "\n";
    std::string badChecksum = hexRecord(0, 0x0040, {1, 2, 3});
    // Flips the lowest bit of one checksum character and leaves the data as it was.
    badChecksum[badChecksum.size() - 2] ^= 1;
    // All cases but the last begin with a valid record, so a loader that sent data while still
    // parsing would be caught. The address case starts at 0xFFF8 and its 16 bytes would run to
    // 0x10007. The short record announces four bytes and has room for one.
    const std::vector<Refusal> cases = {
        {"line starting with a blank", good + " " + hexRecord(0, 0x10, {4}) + hexEnd(), ""},
        {"no end record", good + hexRecord(0, 0x10, {4}), ""},
        {"record past 0xFFFF", good + hexRecord(0, 0xFFF8, pattern(16)) + hexEnd(),
         "Error loading file: address out of range\n"},
        {"line over 255 characters", good + tooLong + hexEnd(), "Error loading file: line too long\n"},
        {"wrong checksum", good + badChecksum + hexEnd(), "Error loading file: checksum error\n"},
        {"data shorter than its count", good + ":0400000001\n" + hexEnd(), "Error loading file: malformed record\n"},
        {"only an end record", hexEnd(), ""},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the traffic recorded so far, so that the check for no transfers covers this case
        // alone.
        box->clearRecord();
        EXPECT_FALSE(load(c.hex));
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(box->transfers().empty());
    }
}

TEST_F(FirmwareLoaderTest, MissingFileNamesThePath)
{
    const std::string path = (dir.path() / "1.0/cypress.hex").string();
    EXPECT_FALSE(loadFile(path));
    EXPECT_EQ(message, "Can't open " + path +
                           " file.\nPlease make sure that the file exists in the specified location\n");
}

TEST_F(FirmwareLoaderTest, FailedChunkStopsTheLoadWithTheKitStatus)
{
    // The load must end without a run request, so the CPU stays held and does not start on partly
    // written memory.
    box->failTransfer(2);  // the first data chunk, after the CPU hold
    EXPECT_FALSE(load(hexRecord(0, 0, pattern(100)) + hexEnd()));
    EXPECT_EQ(message, "DownLoadBuf: WDU_TransferDefaultPipe failed with status 0x20000006 - Input/output error\n");
    EXPECT_TRUE(box->cpuHeld());
}

// Runs a program found through PATH with its standard output discarded, and waits for it. The
// result is its exit code, or -1 if it could not be started or did not exit normally. The argument
// list must end with a null pointer, and its entries point into args, which outlives the call.
int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FirmwareLoaderTest, HexFileWrittenBySrecCatLoads)
{
    const Bytes low = pattern(300, 5);
    const Bytes high = pattern(70, 11);
    const std::string lowFile = dir.store("low.bin", std::string(low.begin(), low.end()));
    const std::string highFile = dir.store("high.bin", std::string(high.begin(), high.end()));
    const std::string hexFile = (dir.path() / "srec.hex").string();
    if (run({"srec_cat", "--version"}) != 0)
        GTEST_SKIP() << "srec_cat (package srecord) is not installed";
    ASSERT_EQ(run({"srec_cat", lowFile, "-binary", "-offset", "0x0100", highFile, "-binary", "-offset", "0x2400",
                   "-o", hexFile, "-intel"}),
              0);
    ASSERT_TRUE(loadFile(hexFile)) << message;
    EXPECT_EQ(box->controllerMemory(0x0100, 300), low);
    EXPECT_EQ(box->controllerMemory(0x2400, 70), high);
    EXPECT_EQ(box->productId(), 0x1004);
}

TEST(HexImageTest, AdjacentRecordsJoinUpTo4096Bytes)
{
    TempDir dir;
    std::string hex = hexRecord(0, 0x0000, pattern(16)) + hexRecord(0, 0x0010, pattern(16)) +
                      hexRecord(0, 0x0100, pattern(8));
    // 257 records in a row make 4112 bytes. A segment is closed at 4096, so the last 16 bytes open
    // a new one at 0x2000 although there is no gap.
    for (uint32_t at = 0x1000; at < 0x1000 + 4096 + 16; at += 16)
        hex += hexRecord(0, static_cast<uint16_t>(at), pattern(16));
    hex += hexRecord(5, 0, {0, 0, 0, 0}) + hexEnd();  // other record types are skipped
    daq::HexImage image;
    std::string message;
    // The result counts data bytes, 4152 here; the four bytes of the type 5 record are not among
    // them.
    EXPECT_EQ(image.parse(dir.store("f.hex", hex), message), 32u + 8u + 4096u + 16u);
    const auto& s = image.segments();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].start, 0x0000u);
    EXPECT_EQ(s[0].length, 32u);
    EXPECT_EQ(s[1].start, 0x0100u);
    EXPECT_EQ(s[1].length, 8u);
    EXPECT_EQ(s[2].start, 0x1000u);
    EXPECT_EQ(s[2].length, 4096u);
    EXPECT_EQ(s[3].start, 0x2000u);
    EXPECT_EQ(s[3].length, 16u);
}

TEST(BootstrapFirmwareTest, RecordsCoverTheFirst3456BytesInOrder)
{
    const auto& records = daq::BootstrapFirmware::records();
    ASSERT_FALSE(records.empty());
    uint32_t next = 0;
    for (const auto& r : records) {
        // Each record must start where the one before ended, so a gap, an overlap or a swapped
        // pair fails here.
        EXPECT_EQ(r.address, next);
        EXPECT_EQ(r.type, 0);
        next += r.length;
    }
    EXPECT_EQ(daq::BootstrapFirmware::dataSize(), daq::BootstrapFirmware::kSize);
}

} // namespace
} // namespace daqtest
