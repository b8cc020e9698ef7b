#include "ScratchFolder.h"
#include "VideoProbe.h"

#include "platform/disc/DiscMediaCodes.h"
#include "platform/disc/LibburnDiscKit.h"
#include "platform/disc/SystemDiscKit.h"

#include <libburn/libburn.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A pseudo drive over a file in a scratch folder: libburn writes it as it
// writes an overwritable medium (DVD+RW, DVD-RAM), xorriso reads it back.
class LibburnDiscKitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, kit.upStart()); }

    // The address of the last listed device (the pseudo drives follow the
    // machine's drives).
    platform::DiscAddress lastDevice()
    {
        std::vector<platform::DiscAddress> found;
        EXPECT_EQ(0, kit.enumerateDevices([&](int code, const platform::DiscAddress& address) {
            EXPECT_EQ(10, code);
            found.push_back(address);
        }));
        EXPECT_FALSE(found.empty());
        return found.empty() ? platform::DiscAddress{} : found.back();
    }
    std::unique_ptr<platform::DiscGrabber> grab()
    {
        std::unique_ptr<platform::DiscGrabber> grabber;
        platform::DiscKitError error;
        EXPECT_EQ(0, kit.createGrabber(grabber, error, {}, lastDevice())) << error.text;
        return grabber;
    }
    // Burns the files (name on the disc, path) in one session the way the
    // burner does, importing the last session when the medium has one.
    void burn(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::unique_ptr<platform::DiscGrabber> grabber = grab();
        ASSERT_TRUE(grabber);
        platform::DiscKitError error;
        std::unique_ptr<platform::DiscTree> tree;
        ASSERT_EQ(0, kit.createTree(tree, error, [this](platform::DiscKitEvent& event) {
            if (event.code == platform::kDiscEventWriteProgress)
                progress.push_back(event.done * 100 / event.total);
        }));
        platform::DiscInformation disc;
        ASSERT_EQ(0, kit.discInformation(*grabber, error, disc)) << error.text;
        uint8_t last = 0;
        ASSERT_EQ(0, kit.lastTrack(*grabber, error, last));
        if (disc.status == 1 && last > 0) {
            ASSERT_EQ(0, kit.importTrack(*grabber, *tree, last, error)) << error.text;
        }
        for (const auto& [name, path] : files) {
            platform::DiscNode* node = nullptr;
            ASSERT_EQ(0, kit.add(*tree, error, path.c_str(), name.c_str(), kit.root(*tree), node)) << error.text;
        }
        platform::DiscTrackInformation track;
        ASSERT_EQ(0, kit.trackInformation(*grabber, error, track)) << error.text;
        ASSERT_TRUE(track.nextWritableAddressValid);
        ASSERT_EQ(0, kit.buildImage(*tree, error, track.nextWritableAddress, "TOVIX Media")) << error.text;
        progress.clear();
        ASSERT_EQ(0, kit.trackAtOnceFromTree(*grabber, error, *tree)) << error.text;
        ASSERT_EQ(0, kit.closeSession(*grabber, error));
        kit.release(tree);
    }
    platform::DiscInformation mediumNow()
    {
        std::unique_ptr<platform::DiscGrabber> grabber = grab();
        platform::DiscInformation disc;
        platform::DiscKitError error;
        EXPECT_TRUE(grabber && kit.discInformation(*grabber, error, disc) == 0) << error.text;
        return disc;
    }
    std::set<std::string> onDisc() const
    {
        std::istringstream lines(
            videoprobe::run("xorriso -abort_on NEVER -indev '" + disc + "' -find / -type f 2>/dev/null"));
        std::set<std::string> found;
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 3 && line.front() == '\'')
                found.insert(line.substr(1, line.size() - 2));
        return found;
    }
    std::string read(const std::string& path) const
    {
        return videoprobe::run("isoinfo -J -i '" + disc + "' -x '" + path + "' 2>/dev/null");
    }

    ScratchFolder scratch;
    std::string disc = (scratch.path() / "disc.iso").string();
    platform::LibburnDiscKit kit{{disc}};
    std::vector<int64_t> progress;
};

TEST_F(LibburnDiscKitTest, PseudoDriveIsListedAsAWriterWithItsFileAsRoot)
{
    const platform::DiscAddress address = lastDevice();
    std::string name;
    ASSERT_EQ(0, kit.deviceName(address, name));
    EXPECT_EQ("dev:" + disc, name);

    std::unique_ptr<platform::DiscGrabber> grabber = grab();
    ASSERT_TRUE(grabber);
    bool answers[10] = {};
    ASSERT_EQ(0, kit.supportedMedia(*grabber, answers));
    EXPECT_TRUE(answers[6]);
    EXPECT_TRUE(answers[8]);
    platform::DiscKitError error;
    bool tao = false, sao = false, daoPq = false, daoRaw = false;
    ASSERT_EQ(0, kit.probeWriteModes(*grabber, error, tao, sao, daoPq, daoRaw));
    EXPECT_TRUE(tao);
    EXPECT_EQ(0, kit.testUnitReady(*grabber, error)) << error.text;

    // A missing file is a blank medium with its first session at the start.
    platform::DiscInformation disc;
    ASSERT_EQ(0, kit.discInformation(*grabber, error, disc));
    EXPECT_EQ(0, disc.status);
    platform::DiscTrackInformation track;
    ASSERT_EQ(0, kit.trackInformation(*grabber, error, track));
    EXPECT_TRUE(track.blank);
    EXPECT_TRUE(track.nextWritableAddressValid);
    EXPECT_GT(track.freeBlocks, 0u);
    uint8_t last = 9;
    ASSERT_EQ(0, kit.lastTrack(*grabber, error, last));
    EXPECT_EQ(0, last);
    EXPECT_EQ(0, kit.discType(*grabber));

    // Unknown addresses have no device.
    std::unique_ptr<platform::DiscGrabber> none;
    EXPECT_NE(0, kit.createGrabber(none, error, {}, {7, 7, 7, 7}));
    EXPECT_FALSE(none);
    EXPECT_NE(0, kit.deviceName({7, 7, 7, 7}, name));
}

TEST_F(LibburnDiscKitTest, SecondSessionAppendsAfterTheFirstAndEraseBlanksTheMedium)
{
    const std::string first = scratch.store("first.txt", "first session").string();
    const std::string second = scratch.store("second.txt", std::string(300000, 's')).string();

    burn({{"first.txt", first}});
    EXPECT_EQ(std::set<std::string>{"/first.txt"}, onDisc());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(100, progress.back());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const platform::DiscInformation written = mediumNow();
    EXPECT_EQ(1, written.status);
    EXPECT_TRUE(written.erasable);

    burn({{"second.txt", second}});
    EXPECT_EQ((std::set<std::string>{"/first.txt", "/second.txt"}), onDisc());
    EXPECT_EQ("first session", read("/first.txt"));
    EXPECT_TRUE(std::string(300000, 's') == read("/second.txt"));
    EXPECT_NE(std::string::npos, videoprobe::run("isoinfo -d -J -i '" + disc + "'").find("Volume id: TOVIX_MEDIA"));

    {
        std::unique_ptr<platform::DiscGrabber> grabber = grab();
        ASSERT_TRUE(grabber);
        platform::DiscKitError error;
        ASSERT_EQ(0, kit.erase(*grabber, error)) << error.text;
        platform::DiscInformation disc;
        ASSERT_EQ(0, kit.discInformation(*grabber, error, disc));
        EXPECT_EQ(0, disc.status);
        uint8_t last = 9;
        ASSERT_EQ(0, kit.lastTrack(*grabber, error, last));
        EXPECT_EQ(0, last);
    }
    EXPECT_TRUE(onDisc().empty());
    burn({{"second.txt", second}});
    EXPECT_EQ(std::set<std::string>{"/second.txt"}, onDisc());
}

TEST_F(LibburnDiscKitTest, LastSessionJoinsOnlyATreeWithoutNames)
{
    const std::string first = scratch.store("first.txt", "first session").string();
    burn({{"first.txt", first}});

    std::unique_ptr<platform::DiscGrabber> grabber = grab();
    ASSERT_TRUE(grabber);
    platform::DiscKitError error;
    std::unique_ptr<platform::DiscTree> tree;
    ASSERT_EQ(0, kit.createTree(tree, error, {}));
    platform::DiscNode* root = kit.root(*tree);
    platform::DiscNode* node = nullptr;
    ASSERT_EQ(0, kit.add(*tree, error, nullptr, "early", root, node));
    // The names added would be lost with the tree they hang in.
    EXPECT_NE(0, kit.importTrack(*grabber, *tree, 1, error));
    EXPECT_EQ("the last session cannot join a tree that already holds names", error.text);
    EXPECT_EQ(2, kit.depth(*tree));

    // The root handed out before an import names the imported root.
    std::unique_ptr<platform::DiscTree> fresh;
    ASSERT_EQ(0, kit.createTree(fresh, error, {}));
    platform::DiscNode* freshRoot = kit.root(*fresh);
    ASSERT_EQ(0, kit.importTrack(*grabber, *fresh, 1, error)) << error.text;
    EXPECT_EQ(freshRoot, kit.root(*fresh));
    // Without a collision answer a name already there cannot be added.
    EXPECT_NE(0, kit.add(*fresh, error, first.c_str(), "first.txt", freshRoot, node));
    EXPECT_EQ(0, kit.add(*fresh, error, first.c_str(), "other.txt", freshRoot, node)) << error.text;
}

TEST_F(LibburnDiscKitTest, EjectGivesTheDriveBackAndLaterCallsFail)
{
    std::unique_ptr<platform::DiscGrabber> grabber = grab();
    ASSERT_TRUE(grabber);
    // Held drives cannot be grabbed twice.
    std::unique_ptr<platform::DiscGrabber> again;
    platform::DiscKitError error;
    EXPECT_NE(0, kit.createGrabber(again, error, {}, lastDevice()));
    EXPECT_FALSE(error.text.empty());

    ASSERT_EQ(0, kit.eject(*grabber, error));
    EXPECT_NE(0, kit.testUnitReady(*grabber, error));
    EXPECT_EQ("the drive was given back (ejected)", error.text);
    EXPECT_NE(0, kit.eject(*grabber, error));
    EXPECT_TRUE(grab());
}

TEST_F(LibburnDiscKitTest, FileOpenForReadingOnlyIsNoWriter)
{
    scratch.store("readonly.iso", "");
    const int fd = ::open((scratch.path() / "readonly.iso").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    platform::LibburnDiscKit readerKit({"/dev/fd/" + std::to_string(fd)});
    ASSERT_EQ(0, readerKit.upStart());
    std::vector<platform::DiscAddress> found;
    readerKit.enumerateDevices([&](int, const platform::DiscAddress& address) { found.push_back(address); });
    ASSERT_FALSE(found.empty());
    std::unique_ptr<platform::DiscGrabber> grabber;
    platform::DiscKitError error;
    ASSERT_EQ(0, readerKit.createGrabber(grabber, error, {}, found.back())) << error.text;
    bool answers[10] = {};
    ASSERT_EQ(0, readerKit.supportedMedia(*grabber, answers));
    EXPECT_FALSE(answers[6]);
    readerKit.release(grabber);
    ::close(fd);
}

// libburn's null drive has no medium and writes nothing.
TEST(LibburnNullDriveTest, HasNoMediumAndIsNoWriter)
{
    platform::LibburnDiscKit kit({""});
    ASSERT_EQ(0, kit.upStart());
    std::vector<platform::DiscAddress> found;
    kit.enumerateDevices([&](int, const platform::DiscAddress& address) { found.push_back(address); });
    ASSERT_FALSE(found.empty());
    std::unique_ptr<platform::DiscGrabber> grabber;
    platform::DiscKitError error;
    ASSERT_EQ(0, kit.createGrabber(grabber, error, {}, found.back())) << error.text;
    EXPECT_NE(0, kit.testUnitReady(*grabber, error));
    EXPECT_EQ("no medium in the drive", error.text);
    bool answers[10] = {};
    ASSERT_EQ(0, kit.supportedMedia(*grabber, answers));
    EXPECT_FALSE(answers[6]);
    platform::DiscInformation disc;
    ASSERT_EQ(0, kit.discInformation(*grabber, error, disc));
    EXPECT_EQ(3, disc.status);
}

// Without drives libburn can see, the machine's kit lists none.
TEST(SystemDiscKitTest, ListsTheDrivesLibburnFinds)
{
    std::unique_ptr<platform::DiscKit> kit = platform::makeSystemDiscKit();
    ASSERT_EQ(0, kit->upStart());
    int listed = 0;
    kit->enumerateDevices([&](int, const platform::DiscAddress&) { ++listed; });
    EXPECT_EQ(std::max(0, platform::LibburnDiscKit::machineDriveCount()), listed);
    kit->shutDown();
}

TEST(DiscMediaCodesTest, ProfilesAndStatusesMapToTheBurnersCodes)
{
    const std::pair<int, int> profiles[] = {
        {0x00, 0},  {0x08, 1},  {0x09, 2},  {0x0a, 3},  {0x10, 4},  {0x11, 5},  {0x15, 5}, {0x12, 6},
        {0x13, 7},  {0x14, 8},  {0x1a, 9},  {0x2a, 9},  {0x20, 10}, {0x21, 11}, {0x22, 12}, {0x1b, 13},
        {0x2b, 13}, {0x43, 0},  {0xffff, 0},
    };
    for (const auto& [profile, type] : profiles)
        EXPECT_EQ(type, platform::discTypeOfProfile(profile)) << std::hex << profile;
    EXPECT_EQ(0, platform::discStatusOfBurnStatus(burn::BURN_DISC_BLANK));
    EXPECT_EQ(1, platform::discStatusOfBurnStatus(burn::BURN_DISC_APPENDABLE));
    EXPECT_EQ(2, platform::discStatusOfBurnStatus(burn::BURN_DISC_FULL));
    for (int other : {burn::BURN_DISC_UNREADY, burn::BURN_DISC_EMPTY, burn::BURN_DISC_UNGRABBED,
                      burn::BURN_DISC_UNSUITABLE})
        EXPECT_EQ(3, platform::discStatusOfBurnStatus(other)) << other;
}

} // namespace
