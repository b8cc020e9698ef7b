/*
 * Tests the thumbnail strip with real mouse messages, the function that makes thumbnails of films,
 * and the start and end of the review's application object. The fixture shows one study of three
 * pictures. A press is aimed by searching for a point that the strip itself assigns to an item, so
 * the tests do not depend on the strip's layout. Whether the strip painted is told by one marked
 * pixel: mark() sets it and repainted() finds out if it has been overwritten.
 */
#include "ReviewRig.h"

#include "av/Clips.h"
#include "commonui/CCineStoreAVI.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/InputMessages.h"
#include "studyreview/CStudyreviewApp.h"
#include "studyreview/CStudyreviewThumbnailWnd.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fully opaque, so that it equals what pixel() returns for an image without transparency.
constexpr QRgb kUntouched = 0xFFFF00FF;

class ReviewThumbnails : public ::testing::Test {
protected:
    ReviewThumbnails()
    {
        rig.open();
        const auto patient = rig.patient("p1", ReviewRig::person("Doe", "P1"));
        ReviewRig::study(patient, "s1", ReviewRig::studyRecord("s1", {2026, 3, 1}), 3);
        rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0);
    }

    CStudyreviewThumbnailWnd& strip() { return *rig.review->Thumbnails(); }
    CImageCollection& images() { return rig.review->Images(); }

    // A client point over item index, on its check mark or its picture; or
    // over no item with index -1.
    CPoint pointOver(int index, int part)
    {
        CRect client;
        strip().GetClientRect(&client);
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x) {
                // Set anew for every point, so that a value from the previous one cannot count.
                int hit = 0;
                const int found = strip().GetImageIndex(CPoint(x, y), hit);
                if (found == index && (index == -1 || hit == part))
                    return CPoint(x, y);
            }
        ADD_FAILURE() << "no point over " << index << " part " << part;
        return CPoint(-1, -1);
    }
    void press(CPoint point) { strip().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y)); }
    // Marks the strip's picture, so that a repaint shows.
    void mark()
    {
        // Whatever loads the thumbnails asked for has arrived first.
        ASSERT_TRUE(runQtUntil([&] {
            // A thumbnail that arrived after the marking would repaint the strip and look like an
            // effect of the press.
            for (int i = 0; i < images().GetCount(); ++i)
                if (!images().GetBitmap(i))
                    return false;
            return true;
        }));
        // Paints that are already waiting must be over before the pixel is set, or they would wipe
        // it out.
        QCoreApplication::processEvents();
        strip().backBuffer().setPixel(0, 0, kUntouched);
    }
    bool repainted() { return strip().backBuffer().pixel(0, 0) != kUntouched; }
    bool queued(int index) { return rig.review->FileQueue().FileExists(images().GetPath(index)) >= 0; }

    ReviewRig rig;
};

TEST_F(ReviewThumbnails, APressBesideEveryThumbnailChangesNothing)
{
    ASSERT_EQ(images().GetCount(), 3);
    images().m_selected = 1;
    const CPoint beside = pointOver(-1, 0);
    mark();
    press(beside);
    // Gives a repaint that was merely requested the chance to happen, so that its absence means
    // something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(repainted());
    EXPECT_EQ(images().m_selected, 1);
    EXPECT_EQ(rig.review->FileQueue().GetSize(), 0);
}

TEST_F(ReviewThumbnails, APressOnTheCheckMarkChecksAndQueuesAndKeepsTheSelection)
{
    // The selection is on item 0 and the press goes to item 2, so a press that wrongly selected
    // would show.
    images().m_selected = 0;
    const CPoint check = pointOver(2, 1);
    mark();
    press(check);
    EXPECT_TRUE(repainted());
    EXPECT_TRUE(images().GetImageCheck(2));
    EXPECT_TRUE(queued(2));
    EXPECT_EQ(images().m_selected, 0);
    EXPECT_EQ(rig.review->ImageGroup().m_line2.Left(6), CString(L"Queue "));
    // The text of an empty queue begins with "Queue " as well, so the check before this one is not
    // enough.
    EXPECT_NE(rig.review->ImageGroup().m_line2, CString(L"Queue empty"));
}

TEST_F(ReviewThumbnails, APressOnThePictureSelectsItAndADoubleClickAlsoToggles)
{
    const CPoint picture = pointOver(1, 0);
    mark();
    press(picture);
    EXPECT_TRUE(repainted());
    EXPECT_EQ(images().m_selected, 1);
    EXPECT_FALSE(images().GetImageCheck(1));

    const CPoint other = pointOver(2, 0);
    press(other);
    // Windows sends a plain press before the double click, and the test does the same: the press
    // selects item 2 and the double click then toggles its check mark.
    strip().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(other.x, other.y));
    EXPECT_EQ(images().m_selected, 2);
    EXPECT_TRUE(images().GetImageCheck(2));
    EXPECT_TRUE(queued(2));
}

// An AVI cine as the scanner stores them.
void writeCine(const std::wstring& path)
{
    CCineStoreAVI writer;
    ASSERT_TRUE(writer.InitStorage(path.c_str(), nullptr, 64, 48, CRect(0, 0, 64, 48), 32));
    // One 32-bit value for each pixel, 64 times 48 of them, as the bitmap below expects.
    std::vector<std::uint32_t> pixels(64 * 48, 0xFF3060C0u);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(64, 48, 1, 32, pixels.data()));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.AddFrame(bitmap, false, false));
    // The file has to be finished here, since the caller hands it to the thumbnail maker next.
    ASSERT_TRUE(writer.EndStorage());
}

TEST_F(ReviewThumbnails, TheInstalledMakerPicturesCinesAndClipsOnAnotherThread)
{
    const ScratchFolder& folder = rig.scratch;
    const std::wstring cine = folder.file("cine.avi");
    writeCine(cine);
    const QString clip = clips::make(folder, "clip.mp4", "10", 0.5, {"-c:v", "mpeg4"});
    // Four bytes that begin like an AVI file but hold no picture.
    const std::wstring noFrame = folder.write("empty.avi", "RIFF");

    const CImageCollection::CreateThumbnailFunction maker = CImageCollection::getCreateThumbnailFn();
    ASSERT_FALSE(maker.empty());
    struct Case {
        std::wstring source;
        std::wstring thumbnail;
        bool made;
    };
    std::vector<Case> cases = {
        {cine, folder.file("cine.png"), false},
        {clip.toStdWString(), folder.file("clip.png"), false},
        {noFrame, folder.file("none.png"), false},
    };
    // As the collection's loader would: off the GUI thread.
    std::thread loader([&] {
        for (Case& c : cases)
            c.made = maker(CString(c.source.c_str()), CString(c.thumbnail.c_str()), CSize(32, 24));
    });
    // The results are read only after the join, so the two threads never touch the cases at the
    // same time.
    loader.join();
    for (size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        EXPECT_TRUE(c.made) << i;
        const QImage picture(QString::fromStdWString(c.thumbnail));
        // An image that failed to load has width and height 0 and would pass the two size checks
        // below.
        ASSERT_FALSE(picture.isNull());
        EXPECT_LE(picture.width(), 32);
        EXPECT_LE(picture.height(), 24);
    }
    EXPECT_FALSE(cases[2].made);
    // A source without a frame must not leave a thumbnail file behind either.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(cases[2].thumbnail)));
}

TEST(StudyreviewApp, TakesTheDrawingLayersTokenAndGivesItBack)
{
    EXPECT_GE(Gdiplus::GdiplusStartedCount(), 1); // the library's own, since it loaded
    // The count belongs to the whole process, so the test compares with this value and not with a
    // fixed number.
    const int before = Gdiplus::GdiplusStartedCount();
    CStudyreviewApp app;
    EXPECT_EQ(app.GdiplusToken(), 0u);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(app.GdiplusToken(), 0u);
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before + 1);
    app.ExitInstance();
    // The token returns to 0 and the count to its earlier value, so one start is matched by
    // exactly one end.
    EXPECT_EQ(app.GdiplusToken(), 0u);
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before);
}

} // namespace
