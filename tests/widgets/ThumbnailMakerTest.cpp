/*
 * Checks how CThumbNailer turns a path and an asked size into a GdiThumbnail or a CBitmap. The
 * fixture points the Icons path at one scratch folder and keeps a test's pictures and clips in
 * another, so the expected pixels come from files written here. The tests go from telling movies
 * by path, over icons, images and clips, to failed loads and the lock on a file. A size of 0 by 0
 * stands for no asked size.
 */
#include "widgets/CThumbNailer.h"

#include "StudyPictures.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/CSize.h"
#include "platform/gui/CBitmap.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using studypictures::solid;

// The colour of a thumbnail's pixel as 0xAARRGGBB.
uint32_t pixel(const GdiThumbnail& thumbnail, int x, int y)
{
    Gdiplus::Color colour;
    thumbnail.bitmap->GetPixel(x, y, &colour);
    return colour.GetValue();
}

CSize sizeOf(const GdiThumbnail& thumbnail)
{
    return CSize(int(thumbnail.bitmap->GetWidth()), int(thumbnail.bitmap->GetHeight()));
}

class ThumbnailMakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvzPath::setPath(kvzPath::Icons, m_icons.path().wstring());
        // The two icons differ in colour, so one pixel of a thumbnail tells which of them was
        // used.
        solid(m_icons, "misc/matlab.png", 8, 8, Qt::red);
        solid(m_icons, "misc/GPS_Tagged_Volume_Icon.png", 8, 8, Qt::green);
    }
    // Runs before the fixture's members are destroyed, so the Icons path no longer names m_icons
    // when that folder object goes.
    void TearDown() override { kvzPath::setPath(kvzPath::Icons, L""); }

    CString file(const std::string& name) const { return CString(m_study.file(name)); }

    ScratchFolder m_icons;
    ScratchFolder m_study;
};

TEST_F(ThumbnailMakerTest, MoviesAreAviAndMpgAndMkvOnlyWithTheFlag)
{
    // CLIP.MPG shows that case does not count, and the bare "avi" that neither a folder nor a dot
    // is needed.
    const struct {
        const wchar_t* path;
        bool plain;
        bool withMkv;
    } cases[] = {
        {L"/s/CLIP.MPG", true, true}, {L"/s/clip.avi", true, true},   {L"/s/clip.mkv", false, true},
        {L"/s/clip.mp4", false, false}, {L"/s/shot.png", false, false}, {L"avi", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CThumbNailer::IsMovieFile(c.path, false), c.plain) << c.path;
        EXPECT_EQ(CThumbNailer::IsMovieFile(c.path, true), c.withMkv) << c.path;
    }
}

TEST_F(ThumbnailMakerTest, ResearchFilesAndTaggedVolumesShowTheirIconsAtTheAskedSize)
{
    m_study.store("B 1.0.b8", "raw beamformed data");
    m_study.store("scan.gtv", "tagged volume");
    const std::pair<const char*, uint32_t> cases[] = {{"B 1.0.b8", 0xFFFF0000u}, {"scan.gtv", 0xFF00FF00u}};
    for (const auto& [name, colour] : cases) {
        // The 8 by 8 icon has to fill 20 by 10, so the shape is not kept; opposite corners are
        // sampled to prove it.
        const GdiThumbnail thumbnail = CThumbNailer::GetGdiThumbnail(file(name), CSize(20, 10));
        ASSERT_TRUE(thumbnail.bitmap && thumbnail.handle) << name;
        EXPECT_EQ(sizeOf(thumbnail), CSize(20, 10));
        EXPECT_EQ(pixel(thumbnail, 0, 0), colour);
        EXPECT_EQ(pixel(thumbnail, 19, 9), colour);
    }
}

TEST_F(ThumbnailMakerTest, ImagesComeAtTheirOwnSizeOnBlackOrStretchedToTheAskedOne)
{
    // Left half opaque blue, right half fully transparent.
    QImage image(40, 30, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; the fill is what makes columns 20 to 39
    // transparent.
    image.fill(Qt::transparent);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, 0xFF0000FFu);
    image.save(QString::fromStdWString(m_study.file("scan.png")));

    const GdiThumbnail own = CThumbNailer::GetGdiThumbnail(file("scan.png"), CSize(0, 0));
    ASSERT_TRUE(own.bitmap);
    EXPECT_EQ(sizeOf(own), CSize(40, 30));
    EXPECT_EQ(pixel(own, 5, 5), 0xFF0000FFu);
    // Column 30 is transparent in the file but comes out as opaque black, alpha included.
    EXPECT_EQ(pixel(own, 30, 10), 0xFF000000u);

    // Four times the size of the file: pixel (10, 100) comes from about (2, 25) in the blue half
    // and (150, 10) from about (37, 2) in the clear one, both far from the seam at x 80 where
    // scaling may mix colours.
    const GdiThumbnail stretched = CThumbNailer::GetGdiThumbnail(file("scan.png"), CSize(160, 120));
    ASSERT_TRUE(stretched.bitmap);
    EXPECT_EQ(sizeOf(stretched), CSize(160, 120));
    EXPECT_EQ(pixel(stretched, 10, 100), 0xFF0000FFu);
    EXPECT_EQ(pixel(stretched, 150, 10), 0xFF000000u);

    const std::unique_ptr<CBitmap> bitmap = CThumbNailer::GetThumbnail(file("scan.png"), CSize(16, 12));
    ASSERT_TRUE(bitmap);
    BITMAP info;
    bitmap->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 12);
}

TEST_F(ThumbnailMakerTest, MoviesComeAt800By600WhenNoSizeIsAsked)
{
    // The first pair spells out its type because the list's element type is deduced from it; the
    // second is a bare braced pair.
    for (const auto& [name, codec] : {std::pair<std::string, std::string>{"clip.avi", "mpeg4"}, {"CLIP.MPG", "mpeg1video"}}) {
        studypictures::clip(m_study, name, codec);
        const GdiThumbnail thumbnail = CThumbNailer::GetGdiThumbnail(file(name), CSize(0, 0));
        ASSERT_TRUE(thumbnail.bitmap) << name;
        EXPECT_EQ(sizeOf(thumbnail), CSize(800, 600));
        // The test pattern is colourful where a failed decode would be flat.
        EXPECT_NE(pixel(thumbnail, 100, 100), pixel(thumbnail, 700, 100)) << name;
        const GdiThumbnail small = CThumbNailer::GetGdiThumbnail(file(name), CSize(64, 48));
        ASSERT_TRUE(small.bitmap);
        EXPECT_EQ(sizeOf(small), CSize(64, 48));
    }
}

TEST_F(ThumbnailMakerTest, MkvFilesAndUnreadableFilesGiveNothingAndOneErrorLine)
{
    // A proper clip, yet expected to end in the same code as the broken picture.
    studypictures::clip(m_study, "clip.mkv", "mpeg4");
    m_study.store("broken.png", "not a picture");
    // The code is the status of the load: 10 file not found, 13 unknown image format.
    const std::pair<const char*, const wchar_t*> cases[] = {{"clip.mkv", L"13"}, {"broken.png", L"13"}, {"missing.jpg", L"10"}};
    for (const auto& [name, code] : cases) {
        GdiThumbnail thumbnail;
        // The init-capture copies name, as a structured binding cannot portably be captured by
        // reference.
        const auto lines =
            LogLineCapture::during([&, name = name] { thumbnail = CThumbNailer::GetGdiThumbnail(file(name), CSize(0, 0)); });
        EXPECT_FALSE(thumbnail.bitmap || thumbnail.handle) << name;
        const std::wstring text =
            L"Could not load bitmap from path " + m_study.file(name) + L", failed with code " + code;
        EXPECT_EQ(linesWith(lines, text).size(), 1u) << name;
        // Called after the capture has ended, so what it logs does not count towards the one line
        // above.
        EXPECT_EQ(CThumbNailer::GetThumbnail(file(name), CSize(10, 10)), nullptr);
    }
}

TEST_F(ThumbnailMakerTest, AThumbnailWaitsWhileAnotherThreadHoldsTheFilesLock)
{
    solid(m_study, "scan.png", 12, 10, Qt::blue);
    // Written by the maker and read here while it runs, hence atomic; thumbnail is a plain object
    // and is read only after the join.
    std::atomic<bool> made{false};
    GdiThumbnail thumbnail;
    std::thread maker;
    {
        auto access = CSyncedFileAdmin::GetAccess(m_study.file("scan.png"));
        // Held to the end of the block. The join must stay outside it, since the maker would wait
        // for this lock while the test waited for the maker.
        CriticalSectionLock lock(*access);
        maker = std::thread([&] {
            thumbnail = CThumbNailer::GetGdiThumbnail(file("scan.png"), CSize(0, 0));
            made = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // A maker that is slow to start leaves made false too, so a busy machine cannot fail this.
        // It must not become an ASSERT: returning with the thread unjoined would terminate the
        // program.
        EXPECT_FALSE(made);
    }
    maker.join();
    EXPECT_TRUE(made);
    ASSERT_TRUE(thumbnail.bitmap);
    EXPECT_EQ(sizeOf(thumbnail), CSize(12, 10));
}

} // namespace
