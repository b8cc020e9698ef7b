#include "DiscBurnRig.h"

#include "platform/disc/LibburnDiscKit.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const std::string kPseudoTime = "/2014-03-05_14-07-09";

// The burner over the real kit: libburn writes a pseudo drive, a file that
// stands for an overwritable disc, and xorriso and isoinfo read it back.
class PseudoDriveBurnTest : public ::testing::Test, public DiscBurnRig {
protected:
    PseudoDriveBurnTest()
    {
        CStarDiscBurn::SetDiscKitFactory(
            [this] { return std::make_unique<platform::LibburnDiscKit>(pseudoDrives); });
    }
    bool burn(CStarDiscBurn& burner)
    {
        burner.FindDevices();
        burner.m_queue = &files;
        return !burner.GetBurners().empty() && burner.BurnToDrive(nullptr, static_cast<int>(burner.GetBurners().size()) - 1);
    }
    bool burn()
    {
        CStarDiscBurn burner;
        return burn(burner);
    }

    std::vector<std::string> pseudoDrives{disc};
};

TEST_F(PseudoDriveBurnTest, PseudoDriveIsListedByItsFileAndAReadOnlyOneIsNot)
{
    scratch.store("readonly.iso", "");
    const int fd = ::open((scratch.path() / "readonly.iso").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    pseudoDrives.push_back("/dev/fd/" + std::to_string(fd));
    CStarDiscBurn burner;
    burner.FindDevices();
    ::close(fd);
    ASSERT_FALSE(burner.GetBurners().empty());
    const BurnerInfo& writer = burner.GetBurners().back();
    EXPECT_EQ(disc + "/", writer.drive);
    EXPECT_EQ(1, writer.writer);
    EXPECT_EQ(1, writer.dvdWriter);
    for (const BurnerInfo& each : burner.GetBurners())
        EXPECT_EQ(std::string::npos, each.drive.find("/dev/fd/")) << each.drive;
}

TEST_F(PseudoDriveBurnTest, StudyIsBurntWithItsLayoutAndLabel)
{
    queue(picture("Store/P0001/S0001/img1.png"));
    queue(file("Store/P0001/S0001/study.xml", "<study/>"));
    EXPECT_TRUE(burn());
    EXPECT_EQ((std::set<std::string>{kPseudoTime + "/p0001/s0001/img1.png", kPseudoTime + "/p0001/s0001/study.xml"}),
              onDisc());
    EXPECT_EQ("<study/>", read(kPseudoTime + "/p0001/s0001/study.xml"));
    EXPECT_NE(std::string::npos, videoprobe::run("isoinfo -d -J -i '" + disc + "'").find("Volume id: TOVIX_MEDIA"));
    EXPECT_EQ(L"TOVIX Media", jolietVolumeId());
    EXPECT_EQ(std::vector<std::wstring>{L"Done"}, boxTexts());
}

// A written pseudo drive is erasable and appendable: the burner asks, "no"
// appends a session that keeps the first one's files, "yes" blanks it first.
TEST_F(PseudoDriveBurnTest, NextBurnAppendsOrErasesAsTheUserAnswers)
{
    queue(file("Store/P0001/S0001/first.txt", "first"));
    CStarDiscBurn burner;
    burner.SetExport(1);
    EXPECT_TRUE(burn(burner));

    files.ClearQueue();
    queue(file("Store/P0002/S0001/second.txt", "second"));
    answers = {IDNO};
    EXPECT_TRUE(burn(burner));
    EXPECT_EQ((std::set<std::string>{"/store/p0001/s0001/first.txt", "/store/p0002/s0001/second.txt"}), onDisc());
    EXPECT_EQ("first", read("/store/p0001/s0001/first.txt"));
    EXPECT_EQ("second", read("/store/p0002/s0001/second.txt"));

    files.ClearQueue();
    queue(file("Store/P0003/S0001/third.txt", "third"));
    answers = {IDYES};
    EXPECT_TRUE(burn(burner));
    EXPECT_EQ(std::set<std::string>{"/store/p0003/s0001/third.txt"}, onDisc());
    EXPECT_EQ("third", read("/store/p0003/s0001/third.txt"));
    EXPECT_EQ((std::vector<std::wstring>{L"Done", L"Disc is not empty", L"Done", L"Disc is not empty", L"Done"}),
              boxTexts());
}

} // namespace
