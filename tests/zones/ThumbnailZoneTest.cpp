/*
 * Drives a real thumbnail strip zone in a host window, with image, clip, volume and raw data files
 * in a scratch study folder, and checks pixels, window region, list and opened windows. A test
 * prepares the files, the file times and the input mode, then calls strip, whose Update(true)
 * lists the folder. Pictures come from workers and reach the zone through the event loop, so tests
 * that need them call waitForPictures. Opening a file also goes through the loop, hence
 * processEvents after a click.
 */
#include "ZoneFixture.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Zones/CImageWnd.h"
#include "Zones/CZoneThumbnail.h"
#include "commonui/MouseCapture.h"
#include "foundation/KvzTString.h"
#include "platform/gui/CRgn.h"
#include "platform/ProfileStore.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/WindowGrab.h"
#include "sysutil/sysutil.h"
#include "sysutil/kvzPath.h"

#include "../platformgui/DrawingProbe.h"
#include "av/Clips.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace zones_test;

// A study folder with the strip's arrow bitmaps (20 x 10) in the icon store.
class ThumbnailZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        // The messages are given here so that the zone's texts have known and clearly different
        // lengths.
        KvzTString::loadStringTable(folder.write("strings.txt", "zones.thumbnail.loadingimages=Loading images\n"
                                                                "zones.thumbnail.noimages=No images\n"
                                                                "zones.thumbnail.loading=Loading\n"
                                                                "zones.thumbnail.empty=Nothing to show here\n"
                                                                "zones.thumbnail.deletemsg=Deleted\n"));
        const std::filesystem::path misc = folder.path() / "icons" / "misc";
        std::filesystem::create_directories(misc);
        // Strips of both directions are made on this fixture, so the small bitmaps for all four
        // directions exist, with their H counterparts. The plain green lets a test recognise an
        // arrow by a single pixel.
        for (const char* name : {"btntop-small.bmp", "btnbottom-small.bmp", "btntop-Hsmall.bmp", "btnbottom-Hsmall.bmp",
                                 "btnleft-small.bmp", "btnright-small.bmp", "btnleft-Hsmall.bmp",
                                 "btnright-Hsmall.bmp"}) {
            QImage arrow(20, 10, QImage::Format_RGB32);
            arrow.fill(qRgb(0, 200, 0));
            ASSERT_TRUE(arrow.save(QString::fromStdString((misc / name).string()), "BMP"));
        }
        kvzPath::setPath(kvzPath::Icons, (folder.path() / "icons").wstring() + L"/");
        study = folder.path() / "study";
        folder.write("study/study.xml", "<study/>");
        folder.write("patient.xml", "<patient><pid>1</pid></patient>");
        // The zone finds the study folder through this collection, so it has to be set before
        // strip is called.
        Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
        Patient::GetCollection()->SetPatientStudy(CEntity((folder.path() / "patient.xml").wstring().c_str(), 0),
                                                  CEntity((study / "study.xml").wstring().c_str(), 0));
        // An unusual background colour, so that a pixel left as background is told apart from
        // black boxes, frames and pictures.
        modes.SetBkgColor(RGB(1, 2, 3));
    }
    void TearDown() override
    {
        // What follows is static state that outlives the fixture. The viewer factory in particular
        // can hold references to local variables of a finished test, and the input mode may still
        // be touch.
        ZoneTest::TearDown();
        Patient::SetCollection(nullptr);
        ThumbnailList::SetFileTimeFunction({});
        CZoneThumbnail::SetImageViewerFactory({});
        MouseCapture::Initialize(CRect(), eInputMouse);
        kvzPath::clear();
    }

    // The study's files and the time function have to be in place before this call, because the
    // update at its end reads the folder.
    CZoneThumbnail* strip(const CRect& rect)
    {
        // Container 0 places the strip by the screen layout; another keeps the rectangle.
        containers[1] = &host;
        load(zoneEntry(R"(id="t" name="Thumbs" type="Thumbnail" container="1")", standardVariables()));
        // The entry just loaded is the last one, so a test can call strip several times and get a
        // new zone each time.
        const std::size_t index = entries.size() - 1;
        setRect(index, rect);
        auto* zone = make<CZoneThumbnail>(index);
        zone->Update(true);
        return zone;
    }
    // Image files with distinct times: file i is older than file i + 1.
    void addImages(int count)
    {
        for (int i = 0; i < count; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            // The green part carries the file's number, so a drawn pixel tells which picture it
            // belongs to.
            image.fill(qRgb(200, 40 + i, 40));
            const std::filesystem::path path = study / ("img" + std::to_string(10 + i) + ".png");
            ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        }
        // The two digits after "img" make the time from their character codes: "img10" gives 49 x
        // 100 + 48 = 4948 and "img21" gives 5049. This keeps the order as long as the number has
        // two digits, that is for up to 90 images.
        ThumbnailList::SetFileTimeFunction([](const std::wstring& path) {
            return static_cast<std::uint64_t>(std::filesystem::path(path).filename().wstring()[3] * 100 +
                                              std::filesystem::path(path).filename().wstring()[4]);
        });
    }
    // Runs the GUI loop until every visible item has its picture.
    static bool waitForPictures(CZoneThumbnail* zone)
    {
        // The limit is generous because it only ends a failing run; a good one returns as soon as
        // the last picture is there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // Results are delivered here. A plain sleep would leave them in the queue.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            bool all = true;
            // Read anew on each round, since the events just handled may change the list or its
            // position. An empty list counts as complete.
            const std::size_t end = zone->FirstVisible() + zone->Geometry().VisibleCount();
            for (std::size_t i = zone->FirstVisible(); i < end && i < zone->Thumbnails().size(); ++i)
                all = all && zone->Thumbnails()[i].picture != nullptr;
            if (all)
                return true;
        }
        return false;
    }
    // Both events are sent, not posted, so the zone has handled press and release when this
    // returns. What the zone itself posts in answer still needs a run of the event loop.
    static void click(CZoneThumbnail* zone, CPoint point)
    {
        const QPoint at(point.x, point.y);
        const QPoint global = zone->widget()->mapToGlobal(at);
        QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone->widget(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(zone->widget(), &up);
    }

    std::filesystem::path study;
};

TEST_F(ThumbnailZoneTest, AVerticalStripShowsTheNewestPicturesAndTheWindowHoldsOnlyItsFrames)
{
    addImages(12);
    CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
    ASSERT_TRUE(zone->isVertical());
    EXPECT_EQ(zone->Geometry().Margin(), 6);
    EXPECT_EQ(zone->Geometry().ThumbnailSize(), CSize(108, 96));
    ASSERT_EQ(zone->Thumbnails().size(), 12u);
    // Taken from the zone instead of a fixed number, because the arrows here have another size
    // than in the layout tests.
    const std::size_t visible = zone->Geometry().VisibleCount();
    ASSERT_GT(visible, 0u);
    ASSERT_LT(visible, 12u);
    EXPECT_EQ(zone->FirstVisible(), 12 - visible);
    ASSERT_TRUE(waitForPictures(zone));
    // Pictures are made at the thumbnail size; the ones not shown are not asked for.
    const ThumbnailInfo& newest = zone->Thumbnails().back();
    BITMAP info{};
    newest.picture->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 108);
    // The oldest item is out of view, so no worker has been asked for it.
    EXPECT_FALSE(zone->Thumbnails().front().requested || zone->Thumbnails().front().picture);

    DrawingProbe drawn(120, 600);
    zone->Draw(&drawn.dc);
    const CRect last = zone->GetImageRect(11);
    // Image 11 is the newest, and its green part is 40 + 11 = 51.
    EXPECT_EQ(drawn.at(last.left + 10, last.top + 40), RGB(200, 40 + 11, 40));
    // The frame around the picture, and the arrow back since older items are hidden.
    EXPECT_EQ(drawn.at(last.left - 3, last.top + 40), RGB(50, 50, 50));
    const CRect back = zone->Geometry().PreviousArrow();
    EXPECT_EQ(drawn.at(back.left + 2, back.top + 2), RGB(0, 200, 0));
    const CRect next = zone->Geometry().NextArrow();
    // The view is at the newest end, so the arrow forward is left out and the background shows in
    // its place.
    EXPECT_EQ(drawn.at(next.left + 10, next.top + 5), RGB(1, 2, 3));

    // The window region: frames and the arrow back, not the arrow forward nor the gaps.
    const QRegion& region = zone->widget()->mask();
    EXPECT_TRUE(region.contains(QPoint(last.left + 10, last.top + 40)));
    EXPECT_TRUE(region.contains(QPoint((back.left + back.right) / 2, back.bottom - 1)));
    EXPECT_FALSE(region.contains(QPoint((next.left + next.right) / 2, next.top + 2)));
    // Between two frames.
    EXPECT_FALSE(region.contains(QPoint(60, zone->GetImageRect(10).bottom + zone->Geometry().Margin() + 2)));
}

TEST_F(ThumbnailZoneTest, ScrollingStopsAtTheEndsOfTheList)
{
    addImages(12);
    CZoneThumbnail* zone = strip(CRect(0, 0, 800, 100));
    ASSERT_FALSE(zone->isVertical());
    EXPECT_EQ(zone->Geometry().Margin(), 5);
    EXPECT_EQ(zone->Geometry().ThumbnailSize(), CSize(120, 90));
    const std::size_t first = zone->FirstVisible();
    ASSERT_GT(first, 0u);
    // The strip opens at the newest end, so a wheel turn forward has nowhere to go. The turn back
    // then moves by one item, as does the arrow.
    zone->WheelChangeVariableValue(120);
    EXPECT_EQ(zone->FirstVisible(), first);
    zone->WheelChangeVariableValue(-120);
    EXPECT_EQ(zone->FirstVisible(), first - 1);
    click(zone, zone->Geometry().NextArrow().CenterPoint());
    EXPECT_EQ(zone->FirstVisible(), first);
}

TEST_F(ThumbnailZoneTest, WithEveryItemShownNoArrowIsPartOfTheWindow)
{
    addImages(2);
    CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
    const QRegion& region = zone->widget()->mask();
    // Two items fit into the places of a 600 high strip, so there is nothing to scroll to in
    // either direction.
    for (const CRect& arrow : {zone->Geometry().PreviousArrow(), zone->Geometry().NextArrow()})
        EXPECT_FALSE(region.contains(QPoint(arrow.CenterPoint().x, arrow.CenterPoint().y)));
    EXPECT_TRUE(region.contains(QPoint(zone->GetImageRect(1).CenterPoint().x, zone->GetImageRect(1).CenterPoint().y)));
}

TEST_F(ThumbnailZoneTest, AnEmptyStudyShowsItsMessage)
{
    CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
    EXPECT_TRUE(zone->Thumbnails().empty());
    DrawingProbe drawn(120, 600);
    zone->Draw(&drawn.dc);
    // The black box from the margin, with the text written in it from twice the margin.
    EXPECT_EQ(drawn.at(7, 7), RGB(0, 0, 0));
    EXPECT_EQ(drawn.at(3, 3), RGB(1, 2, 3));
    // Pixels are counted, not compared, so the test does not depend on the font's shapes. The area
    // starts at 12, twice the margin.
    int written = 0;
    for (int y = 12; y < 30; ++y)
        for (int x = 12; x < 60; ++x)
            written += drawn.drawn(x, y) ? 1 : 0;
    EXPECT_GT(written, 5);
}

TEST_F(ThumbnailZoneTest, TheDeleteBoxDeletesOnlyAHighlightedItem)
{
    // Set before the zone is made. Touch has no hover, so the first click has to do the
    // highlighting.
    MouseCapture::Initialize(CRect(), eInputTouch);
    addImages(1);
    folder.write("study/img10.png.xml", "<x/>");
    CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
    const CPoint box = ThumbnailStripGeometry::GetDelRect(zone->GetImageRect(0)).CenterPoint();
    // The first click lands on the delete box but merely highlights the item; the same click
    // deletes once it is highlighted.
    click(zone, box);
    ASSERT_EQ(zone->Thumbnails().size(), 1u);
    EXPECT_TRUE(zone->Thumbnails()[0].highlighted);
    EXPECT_TRUE(std::filesystem::exists(study / "img10.png"));
    click(zone, box);
    EXPECT_TRUE(zone->Thumbnails().empty());
    EXPECT_FALSE(std::filesystem::exists(study / "img10.png"));
    // The side file goes together with its image.
    EXPECT_FALSE(std::filesystem::exists(study / "img10.png.xml"));
}

TEST_F(ThumbnailZoneTest, UnderTheTrackballHoverHighlightsSoTheFirstClickDeletes)
{
    addImages(1);
    CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
    const CPoint box = ThumbnailStripGeometry::GetDelRect(zone->GetImageRect(0)).CenterPoint();
    // No button is pressed. In the mouse mode, which TearDown restores after touch tests, moving
    // over the item is enough to highlight it.
    zone->MouseMove(box);
    EXPECT_TRUE(zone->Thumbnails()[0].highlighted);
    DrawingProbe drawn(120, 600);
    zone->Draw(&drawn.dc);
    // Red appears with the highlight; the test images contain no pure red.
    EXPECT_GT(drawn.count(RGB(255, 0, 0)), 10);
    click(zone, box);
    EXPECT_TRUE(zone->Thumbnails().empty());
    EXPECT_FALSE(std::filesystem::exists(study / "img10.png"));
}

// The main window that takes the volume and raw data messages.
class ThumbnailHost : public HostWindow {
public:
    std::vector<std::pair<WPARAM, std::wstring>> opened;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CZoneThumbnail::kHostMessage) {
            // The message carries a string allocated by the sender, and its receiver owns it.
            // Taking it into the unique_ptr first frees it on each path; a null pointer is noted
            // as an empty path.
            std::unique_ptr<std::wstring> path(reinterpret_cast<std::wstring*>(lParam));
            opened.emplace_back(wParam, path ? *path : L"");
            return 0;
        }
        return HostWindow::WindowProc(message, wParam, lParam);
    }
};

TEST_F(ThumbnailZoneTest, VolumesAndRawDataGoToTheMainWindowWithTheirBasePaths)
{
    ThumbnailHost main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main2", 0, CRect(0, 0, 10, 10), nullptr, 0));
    // The zone sends to the application's main window, so a local one stands in and records the
    // messages. The pointer goes back to the host at the end, before this window is destroyed.
    AfxSetMainWnd(&main);
    MouseCapture::Initialize(CRect(), eInputTouch);
    folder.write("study/scan.vol", "v");
    folder.write("study/scan/attributes.xml", "<a/>");
    folder.write("study/data.raw", "r");
    folder.write("study/data/attributes.xml", "<a/>");
    // The scan gets the earlier time and so index 0, the data index 1.
    ThumbnailList::SetFileTimeFunction([](const std::wstring& path) { return path.find(L"scan") != std::wstring::npos ? 1u : 2u; });
    CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
    ASSERT_EQ(zone->Thumbnails().size(), 2u);
    click(zone, zone->GetImageRect(0).CenterPoint());
    click(zone, zone->GetImageRect(1).CenterPoint());
    // The messages are posted, so they arrive only when the loop runs.
    QCoreApplication::processEvents();
    ASSERT_EQ(main.opened.size(), 2u);
    // The path sent has no extension: it names the folder next to scan.vol.
    EXPECT_EQ(main.opened[0], std::pair(WPARAM(CZoneThumbnail::kOpenVolume), (study / "scan").wstring()));
    EXPECT_EQ(main.opened[1], std::pair(WPARAM(CZoneThumbnail::kOpenRawData), (study / "data").wstring()));
    AfxSetMainWnd(&host);
}

TEST_F(ThumbnailZoneTest, ThePictureOfAZoneDestroyedWhileItsWorkerRunsIsFreed)
{
    addImages(6);
    for (int round = 0; round < 3; ++round) {
        CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
        // Makes sure that work was really started before the zone goes; a picture already there
        // counts as well.
        EXPECT_TRUE(zone->Thumbnails().back().requested || zone->Thumbnails().back().picture);
        // Destroys the zone without running the event loop in between, so a worker may still be
        // busy or its result may lie in the queue.
        zones.clear();
    }
    // What the workers post after the windows are gone is freed unread (the
    // leak checker sees anything else); the loop runs the queue dry.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A zone made afterwards still gets its pictures.
    EXPECT_TRUE(waitForPictures(strip(CRect(0, 0, 120, 600))));
}

} // namespace

namespace {

TEST_F(ThumbnailZoneTest, AClipWhoseSideFileSaysDoneShowsEmptyInsteadOfLoading)
{
    folder.write("study/a.avi", "not a clip");
    // The done mark is read from the side file; b.avi has none and so stays in the loading state.
    folder.write("study/a.avi.xml", "<clip><done>1</done></clip>");
    folder.write("study/b.avi", "not a clip");
    ThumbnailList::SetFileTimeFunction([](const std::wstring& path) { return path.find(L"a.avi") != std::wstring::npos ? 1u : 2u; });
    CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
    ASSERT_EQ(zone->Thumbnails().size(), 2u);
    EXPECT_TRUE(zone->Thumbnails()[0].done);
    EXPECT_FALSE(zone->Thumbnails()[1].done);
    // Side files are never items of their own.
    for (const ThumbnailInfo& item : zone->Thumbnails())
        EXPECT_NE(item.path.substr(item.path.size() - 4), L".xml");
    // Neither clip makes a picture: each keeps its text, the empty text being the wider.
    DrawingProbe drawn(120, 600, RGB(1, 2, 3));
    zone->Draw(&drawn.dc);
    // Finds the rightmost text pixel in the upper lines of an item, relative to its left edge; 0
    // means that no text was found.
    auto textWidth = [&](const CRect& r) {
        int right = 0;
        for (int y = r.top + 2; y < r.top + 16; ++y)
            for (int x = r.left + 2; x < r.right; ++x)
                if (drawn.at(x, y) != RGB(1, 2, 3))
                    right = std::max(right, x - r.left);
        return right;
    };
    // Without this check a missing text for the first item could pass as a different width.
    EXPECT_GT(textWidth(zone->GetImageRect(0)), 0);
    EXPECT_NE(textWidth(zone->GetImageRect(0)), textWidth(zone->GetImageRect(1)));
}

} // namespace

namespace {

// The host's viewer: a window that notes the message that makes it show its item.
class ThumbnailViewer : public CWnd {
public:
    // The counter belongs to the test, so it can still be read after the zone has destroyed the
    // viewer. It has to outlive the window.
    explicit ThumbnailViewer(int* shown) : m_shown(shown) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 2)
            ++*m_shown;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    int* m_shown;
};

TEST_F(ThumbnailZoneTest, AnImageOpensInTheViewerUntilItIsHiddenAndAMissingFileOpensNothing)
{
    int shown = 0;
    std::vector<std::wstring> asked;
    // The factory gives the window to the zone, and the paths it is asked for are noted to show
    // which clicks reach it.
    CZoneThumbnail::SetImageViewerFactory([&](const std::wstring& path) -> std::unique_ptr<CWnd> {
        asked.push_back(path);
        auto viewer = std::make_unique<ThumbnailViewer>(&shown);
        viewer->CreateEx(WS_EX_TOPMOST, nullptr, L"viewer", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0);
        return viewer;
    });
    MouseCapture::Initialize(CRect(), eInputTouch);
    addImages(1);
    CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
    click(zone, zone->GetImageRect(0).CenterPoint());
    QCoreApplication::processEvents();
    ASSERT_NE(zone->ImageWindow(), nullptr);
    EXPECT_EQ(asked, std::vector<std::wstring>{(study / "img10.png").wstring()});
    // One message for one opened file.
    EXPECT_EQ(shown, 1);
    // Code 3 hides the viewer, and the zone then gives it up altogether.
    zone->DoAction(3, 0);
    EXPECT_EQ(zone->ImageWindow(), nullptr);

    std::filesystem::remove(study / "img10.png");
    // The list was not read again, so the item is still there to be clicked although its file is
    // gone. The factory must not even be asked, hence the unchanged count of 1.
    click(zone, zone->GetImageRect(0).CenterPoint());
    EXPECT_EQ(zone->ImageWindow(), nullptr);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ThumbnailZoneTest, AClipPlaysInTheVideoPlayerOnBlackWithUseFfmpegElseInTheViewer)
{
    // Sends the settings written below to the scratch folder; the empty folder at the end undoes
    // it.
    platform::ProfileStore::setFolder(folder.path());
    clips::make(folder, "study/img10.avi", "10", 1.0, {"-c:v", "mjpeg"});
    ThumbnailList::SetFileTimeFunction([](const std::wstring&) { return std::uint64_t(1000); });
    for (const bool ffmpeg : {true, false}) {
        // Written before the zone is made, once for each round.
        sysutil::WriteProfileInt(L"Settings\\Capture", L"UseFfmpeg", ffmpeg ? 1 : 0);
        CZoneThumbnail* zone = strip(CRect(0, 0, 120, 600));
        ASSERT_EQ(zone->Thumbnails().size(), 1u);
        click(zone, zone->GetImageRect(0).CenterPoint());
        QCoreApplication::processEvents();
        if (ffmpeg) {
            CWnd* player = zone->PlayerWindow();
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(zone->ImageWindow(), nullptr);
            EXPECT_TRUE(player->IsWindowVisible());
            // Painted at once, so the grab below does not read a window that has not been drawn
            // yet.
            player->RedrawWindow();
            CBitmap grabbed;
            ASSERT_TRUE(platform::gui::grabClientArea(*player, CRect(0, 0, 4, 4), grabbed));
            std::uint32_t corner[16] = {};
            grabbed.GetBitmapBits(sizeof corner, corner);
            // The mask drops the top byte of the 32-bit pixel, which is not part of the colour.
            EXPECT_EQ(corner[0] & 0xFFFFFFu, 0u) << "a black screen";
        } else {
            EXPECT_EQ(zone->PlayerWindow(), nullptr);
            // No factory is set in this test, so the zone's own viewer class is expected.
            const auto* viewer = dynamic_cast<const CImageWnd*>(zone->ImageWindow());
            ASSERT_NE(viewer, nullptr);
            EXPECT_NE(viewer->GetMCIWindow(), nullptr) << "played in the viewer's MCI window";
        }
        zone->DoAction(3, 0);
        EXPECT_EQ(zone->ImageWindow(), nullptr);
        // Destroys the zone with its windows, so the next round starts with a single new strip
        // under the other setting.
        zones.clear();
    }
    platform::ProfileStore::setFolder({});
}

} // namespace
