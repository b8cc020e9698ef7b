// The display fixtures' signal templates come before Qt's test headers.
#include "display/CollectionFixture.h"

#include "AutoTraceFrameFile.h"
#include "TouchPanelRig.h"
#include "presets/PresetFolders.h"

#include "Measurements/CAutoTrace.h"
#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CFollicle.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementFactory.h"
#include "Measurements/CPackage.h"
#include "Presets/CApplication.h"
#include "commonui/MouseCapture.h"
#include "console/CConsole.h"
#include "console/OrvenaParams.h"
#include "console/TouchPanelAutoTraceMmtBImg.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/LogLineCapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using display_test::CollectionTest;

// Display, page and main test image share this size, so an image fits the page exactly at zoom 1.
constexpr int kBImgWidth = 64;
constexpr int kBImgHeight = 48;

// A grey 32-bit image: a dark disc (20, radius 12 at (32, 24)) on a bright
// ground (200), the follicle the real engine finds.
std::vector<std::uint32_t> discImage()
{
    std::vector<std::uint32_t> pixels(kBImgWidth * kBImgHeight);
    for (int y = 0; y < kBImgHeight; ++y)
        for (int x = 0; x < kBImgWidth; ++x) {
            // The same grey goes into all three colour bytes and the top byte stays 0: 200 becomes
            // 0x00C8C8C8.
            const std::uint32_t g = std::hypot(x - 32, y - 24) <= 12 ? 20 : 200;
            pixels[static_cast<std::size_t>(y) * kBImgWidth + x] = g | g << 8 | g << 16;
        }
    return pixels;
}

// The page over the real host B display of a display collection, the real
// follicle tool and auto-trace controller, on a page as large as the image.
class AutoTraceBImagePageTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        startTouchMessagePump();
        // One host B display, exactly as large as the image.
        initialize({{"B 1", "B", true, CRect(0, 0, kBImgWidth, kBImgHeight)}});
        ASSERT_TRUE(create());
        host = collection->GetHostDisplay(layoutModes);
        ASSERT_NE(host, nullptr);
        // Profile values go to the scratch folder, so the sample settings written by one test do
        // not leak into another.
        platform::ProfileStore::setFolder(pageScratch.path() / "profile");
        for (const auto& [id, name] : {std::pair{kvzPath::UserSettings, "user"}, {kvzPath::AutoFollicleLUT, "lut"},
                                       {kvzPath::Dump, "dump"}, {kvzPath::Samples, "samples"}}) {
            std::filesystem::create_directories(pageScratch.path() / name);
            kvzPath::setPath(id, (pageScratch.path() / name).wstring() + L"/");
        }
        CMeasurementFactory::RegisterClass("CFollicle", [](bool) -> CMeasurement* { return new CFollicle; });
        // The mask is static state of the engine, so each test starts by clearing it.
        CAutoTraceComputeEngine::SetImageMask(nullptr, 0, 0);
        settings.write("applications.xml", PresetFolders::kApplications);
        CApplication::setSystemType(appTypeStandard);
        settings.write("measurements.xml", R"(<measurements><application id="1"><package name="Ovary">
          <measurement id="F1" name="Follicle 1" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          <measurement id="F2" name="Follicle 2" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          </package><package name="Plain"><measurement id="A" name="A" type="21"><item id="D" name="D"/>
          </measurement></package></application></measurements>)");
        measurements.m_packages.Load();
        measurements.m_packages.SetApp(1);
        switchTo(L"Ovary");
        // The controller and the parameters below hold plain addresses of fixture members;
        // TearDown has to undo both while the members live.
        control = CMeasurementActionControlFactory::newAutoTraceCtrl(&measurements, &layoutModes);
        params.measurementCollection = &measurements;
        params.displayCollection = collection;
        params.modeVariables = &layoutModes;
        // The page gets its collections through these shared parameters, so they are set before
        // the panel is created.
        CConsole::SetParams(params);
        touchHost.emplace();
        const std::wstring file = pageScratch.write(
            "layouts.xml", R"(<Layouts><Panel name="bimage" type="25"><Rect width="64" height="48"/></Panel></Layouts>)");
        ASSERT_TRUE(layouts.open(file, false));
        // The number must match type="25" in the layout. The cast below then yields the concrete
        // page, which made continues to own.
        made = CConsole::CreateTouchPanel(25);
        page = dynamic_cast<CTouchPanelAutoTraceMmtBImg*>(made.get());
        ASSERT_NE(page, nullptr);
        page->serialize(&*touchHost, layouts.getRootElement().getChildByName(L"Panel", false));
    }
    void TearDown() override
    {
        // Taken down from the user to the used: page before its host, controller before the
        // measurements it points to, and the base fixture with the display collection last.
        made.reset();
        touchHost.reset();
        CMeasurementActionControlFactory::destroyAutoTraceCtrl();
        measurements.Clear();
        CPackage::DeleteAll();
        // Empty parameters replace the addresses of members that are about to be destroyed.
        CConsole::SetParams(_orvenaParams());
        // Injection, input mode and profile folder are process-wide, and single tests change them;
        // they are put back here whether or not the test did.
        CDisplayCollection::SetInjectMode(false);
        MouseCapture::Initialize(CRect(0, 0, 0, 0), eInputMouse);
        platform::ProfileStore::setFolder({});
        CollectionTest::TearDown();
    }
    void switchTo(const wchar_t* name)
    {
        // A failing ASSERT leaves this helper, not the function that called it.
        ASSERT_TRUE(measurements.m_packages.SwitchPackage(measurements.m_packages.GetPackageByName(name, -1).GetID()));
    }
    void show()
    {
        page->Show(1, true, nullptr, false);
        // Visibility is reached through the message queue, so it is pumped until the page is up.
        ASSERT_TRUE(runQtUntil([&] { return page->IsWindowVisible(); }));
    }
    // An image through the host display's signal, as the display sends it.
    void emitImage(std::vector<std::uint32_t> pixels, int width, int height, int flags)
    {
        // The signal takes a bare pointer; pixels is the helper's own copy and lives until the
        // wait below is over. The wait is needed because the page takes the image over later, in
        // the GUI thread.
        host->GetImageSignal()(reinterpret_cast<unsigned char*>(pixels.data()), width, height, flags);
        ASSERT_TRUE(runQtUntil([&] {
            return page->GetImageSize().cx == width && page->GetImageSize().cy == height &&
                   page->GetGreyImage().size() == static_cast<std::size_t>(width) * height;
        }));
    }
    void tap(POINT down, POINT up)
    {
        page->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(down.x, down.y));
        // A move is sent just when the points differ, so equal points make a plain click and
        // others a drag.
        if (up.x != down.x || up.y != down.y)
            page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(up.x, up.y));
        page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    }
    static std::vector<std::wstring> seeds(const std::vector<std::wstring>& lines)
    {
        // The number of these log lines is the number of seeds computed.
        return linesWith(lines, L"calcMeasurementTool for tool");
    }
    // The page drawn on a picture of its size.
    QImage drawn()
    {
        CBitmap picture;
        picture.CreateBitmap(kBImgWidth, kBImgHeight, 1, 32, nullptr);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* previous = dc.SelectObject(&picture);
        page->Draw(&dc);
        // The bitmap is taken out of the device context before its bits are read.
        dc.SelectObject(previous);
        QImage image(kBImgWidth, kBImgHeight, QImage::Format_RGB32);
        // Both sides use 4 bytes per pixel, so rows of 64 x 4 = 256 bytes match without padding,
        // 12288 bytes in all.
        picture.GetBitmapBits(static_cast<std::size_t>(image.sizeInBytes()), image.bits());
        return image;
    }

    ScratchFolder pageScratch;
    CMeasurementCollection measurements;
    // Belongs to the factory and is released by destroyAutoTraceCtrl.
    CAutoTraceMeasurementActionControl* control = nullptr;
    CDisplay* host = nullptr;
    _orvenaParams params;
    // Optional, so that it can be created after the parameters are set and destroyed ahead of
    // them.
    std::optional<TouchHost> touchHost;
    kvzXMLFile layouts;
    CConsole::TouchPanelPtr<> made;
    CTouchPanelAutoTraceMmtBImg* page = nullptr;
};

TEST(AutoTraceIntensityMapping, BlackShowsAsOneAndContrastTwoSaturatesTheUpperHalf)
{
    EXPECT_EQ(CTouchPanelAutoTraceMmtBImg::MapIntensity(0, 0, 1, 1), 1);
    EXPECT_EQ(CTouchPanelAutoTraceMmtBImg::MapIntensity(255, 0, 1, 1), 255);
    EXPECT_EQ(CTouchPanelAutoTraceMmtBImg::MapIntensity(100, 0, 1, 1), 100);
    // Doubling 127 gives 254, still below the limit; doubling 128 gives 256 and is clamped to 255.
    for (int g = 0; g < 256; ++g)
        EXPECT_EQ(CTouchPanelAutoTraceMmtBImg::MapIntensity(g, 0, 2, 1) == 255, g > 127) << g;
    // Far out of range still clamps, without overflow.
    EXPECT_EQ(CTouchPanelAutoTraceMmtBImg::MapIntensity(255, 1e12, 2, 1), 255);
    // The lower limit is 1, not 0, also for values far below the range.
    EXPECT_EQ(CTouchPanelAutoTraceMmtBImg::MapIntensity(255, -1e12, 2, 1), 1);
}

TEST_F(AutoTraceBImagePageTest, ImagesReachThePageGreyFlippedAndMappedWithoutAnIntensityPage)
{
    show();
    // A 4 x 2 ramp: the pixel at (x, y) holds 10 x (y * 4 + x), blue first.
    std::vector<std::uint32_t> ramp(8);
    // The green byte 0xAB is a decoy: the grey expected below is the blue byte alone, so reading
    // another byte would show.
    for (std::uint32_t i = 0; i < 8; ++i)
        ramp[i] = 10 * i | 0xAB00u;
    // Flags 3 turn the image both ways, so pixel i ends at 7 - i; the tests passing 0 keep the
    // order.
    emitImage(ramp, 4, 2, 3);
    // Upside down and mirrored: the last pixel comes first.
    EXPECT_EQ(page->GetGreyImage(), (std::vector<std::uint8_t>{70, 60, 50, 40, 30, 20, 10, 0}));
    const unsigned char* input = nullptr;
    int width = 0, height = 0;
    ASSERT_NE(CAutoTrace::GetEngine(), nullptr) << "showing made the follicle engine";
    CAutoTrace::GetEngine()->GetInputImage(input, width, height);
    ASSERT_EQ(width * height, 8);
    // The engine must work on the same turned grey image as the page, or a seed would hit another
    // spot than the one tapped.
    EXPECT_EQ(std::vector<std::uint8_t>(input, input + 8), page->GetGreyImage());
    // Brightness 0, contrast 1, gamma 1: grey as it is, black as 1.
    EXPECT_EQ(page->GetPagePixels().back(), 0x010101u);
    // The first pixel is 70, or 0x46, in each colour byte.
    EXPECT_EQ(page->GetPagePixels().front(), 0x464646u);

    // Contrast 2 maps 70 to 140, or 0x8C. No new image is sent: the page maps the grey image it
    // kept.
    page->OnIntensityChanged(0, 2, 1);
    EXPECT_EQ(page->GetPagePixels().front(), 0x8C8C8Cu);
}

TEST_F(AutoTraceBImagePageTest, TheZoomStartsAtOneAndAHalfWithinTheViewsRange)
{
    show();
    emitImage(discImage(), kBImgWidth, kBImgHeight, 0);
    EXPECT_FLOAT_EQ(page->GetZoomView().GetZoomFactor(), 1.5f);
    // Half the page's size: the whole image fits only at 2.
    emitImage(std::vector<std::uint32_t>(32 * 24, 0x808080), 32, 24, 0);
    // 32 x 24 fits 64 x 48 at exactly 2, which wins over the usual 1.5.
    EXPECT_FLOAT_EQ(page->GetZoomView().GetZoomFactor(), 2.0f);
}

TEST_F(AutoTraceBImagePageTest, ATapInsideSeedsTheImagePointEnteringAutoTraceAndOutsideOnlyLogs)
{
    show();
    emitImage(discImage(), kBImgWidth, kBImgHeight, 0);
    ASSERT_FALSE(control->ifAutoTraceModeActive());
    // The expected image point is worked out before the tap, from the zoom the tap will meet.
    const POINT image = page->GetZoomView().GetPointImage(POINT{32, 24});
    const auto inside = LogLineCapture::during([&] { tap({32, 24}, {32, 24}); });
    EXPECT_TRUE(control->ifAutoTraceModeActive());
    ASSERT_EQ(seeds(inside).size(), 1u);
    EXPECT_NE(seeds(inside)[0].find(platform::wformat(L"seed point[%d, %d], ROI[0.00, 0.00]", image.x, image.y)),
              std::wstring::npos)
        << seeds(inside)[0];
    // The tap is at the centre of the page and of the image, and the zoom keeps that point in
    // place, so view and image coordinates agree here.
    EXPECT_EQ(page->GetSeedPoint(), UPoint(32, 24));

    // At zoom 1.5 about x = 32, view x 120 lies near 32 + 88 / 1.5 = 90, beyond the image's 64
    // columns.
    const POINT outside = page->GetZoomView().GetPointImage(POINT{120, 10});
    const auto missed = LogLineCapture::during([&] { tap({120, 10}, {120, 10}); });
    EXPECT_TRUE(seeds(missed).empty());
    EXPECT_EQ(linesWith(missed, platform::wformat(L"CalcMeasurement imgPt(%d,%d) out of boundary", outside.x, outside.y))
                  .size(),
              1u);
}

TEST_F(AutoTraceBImagePageTest, OnTouchInputAMoveOfThreePixelsPansAndThatTapSeedsNothing)
{
    // Panning by finger needs the touch input mode; TearDown returns to the mouse.
    MouseCapture::Initialize(CRect(0, 0, 64, 48), eInputTouch);
    show();
    emitImage(discImage(), kBImgWidth, kBImgHeight, 0);
    const UPoint centre = page->GetZoomView().GetCenter();
    // From 30 to 32 is two pixels: the centre stays and the release still seeds.
    const auto small = LogLineCapture::during([&] { tap({30, 20}, {32, 20}); });
    EXPECT_EQ(page->GetZoomView().GetCenter(), centre);
    EXPECT_EQ(seeds(small).size(), 1u) << "a move within the threshold is still a tap";

    // One pixel more pans, and the release at the end of a pan must not seed.
    const auto panned = LogLineCapture::during([&] { tap({30, 20}, {33, 20}); });
    EXPECT_NE(page->GetZoomView().GetCenter(), centre);
    EXPECT_TRUE(seeds(panned).empty());
}

TEST_F(AutoTraceBImagePageTest, AValidFollicleTraceIsDrawnInImagePixels)
{
    show();
    emitImage(discImage(), kBImgWidth, kBImgHeight, 0);
    // The picture before the trace is the reference; whatever differs afterwards was drawn by the
    // trace.
    const QImage before = drawn();
    tap({32, 24}, {32, 24});
    CMeasurement* traced = measurements.GetMmtCount() > 0 ? measurements.GetMmt(0) : nullptr;
    ASSERT_NE(traced, nullptr);
    ASSERT_TRUE(dynamic_cast<CAutoTrace*>(traced)->isValid()) << "the engine traced the disc";
    const QImage after = drawn();
    // Accepts a change within two pixels either way, a 5 x 5 square clipped to the picture, since
    // a drawn line need not cover the exact rounded point.
    auto changedNear = [&](POINT p) {
        for (int y = p.y - 2; y <= p.y + 2; ++y)
            for (int x = p.x - 2; x <= p.x + 2; ++x)
                if (x >= 0 && y >= 0 && x < kBImgWidth && y < kBImgHeight && before.pixel(x, y) != after.pixel(x, y))
                    return true;
        return false;
    };
    // Every boundary point of the trace, taken through the page's zoom
    // (1.5 about the image centre), lands on drawn pixels.
    const auto& boundary = dynamic_cast<CAutoTrace*>(traced)->GetBoundaryPoints();
    ASSERT_GE(boundary.size(), 3u);
    int hit = 0, inView = 0;
    for (const UPoint& b : boundary) {
        const POINT view = page->GetZoomView().GetPointView(POINT{b.x, b.y});
        // Points off the page cannot be drawn and are left out. For the disc this should drop
        // none: radius 12 at zoom 1.5 is 18 pixels, so it spans 14 to 50 across and 6 to 42 down.
        if (view.x < 0 || view.y < 0 || view.x >= kBImgWidth || view.y >= kBImgHeight)
            continue;
        ++inView;
        hit += changedNear(view);
    }
    // Without this the comparison below would also hold for 0 and 0.
    ASSERT_GT(inView, 3);
    EXPECT_EQ(hit, inView);
    // Far from the trace, in the image's corners, nothing changed.
    EXPECT_EQ(before.pixel(0, 47), after.pixel(0, 47));
    EXPECT_EQ(before.pixel(63, 0), after.pixel(63, 0));
}

TEST_F(AutoTraceBImagePageTest, TestDataInjectsItsFirstFrameUntilTheNextShow)
{
    show();
    const std::wstring path =
        pageScratch.write("frames.b32", autoTraceFrameFile(2, 2, kBImgWidth, kBImgHeight,
                                                          autoTraceGreyFrames(2, kBImgWidth, kBImgHeight, 4)));
    ASSERT_TRUE(page->LoadTestData(path));
    EXPECT_EQ(page->GetTestData().GetExtraWords(), 4);
    EXPECT_TRUE(CDisplayCollection::GetInjectMode());
    // The display shows the injected frame and sends it back to the page.
    ASSERT_TRUE(runQtUntil([&] { return page->GetGreyImage().size() == std::size_t(kBImgWidth) * kBImgHeight; }));
    EXPECT_EQ(page->GetGreyImage()[5], 5);
    // Showing the page again is what ends the injection.
    page->Show(1, true, nullptr, false);
    EXPECT_FALSE(CDisplayCollection::GetInjectMode());

    // Announces three frames but carries two, so loading must fail and leave injection off.
    const std::string bytes = autoTraceFrameFile(1, 3, kBImgWidth, kBImgHeight, autoTraceGreyFrames(2, kBImgWidth, kBImgHeight));
    EXPECT_FALSE(page->LoadTestData(pageScratch.write("short.b32", bytes))) << "a frame fewer than announced";
    EXPECT_FALSE(CDisplayCollection::GetInjectMode());
}

TEST_F(AutoTraceBImagePageTest, SampleFilesReadAsTestDataOnlyWithTheLowerCaseExtension)
{
    const std::string frames = autoTraceFrameFile(1, 1, 8, 6, autoTraceGreyFrames(1, 8, 6));
    pageScratch.write("samples/s.b32", frames);
    QImage picture(10, 4, QImage::Format_RGB32);
    picture.fill(QColor(90, 90, 90));
    // The format is named because the suffix does not tell Qt that this is a PNG. The two files
    // differ in case alone, so the scratch folder must be case-sensitive. Their sizes, 8 x 6 and
    // 10 x 4, tell which one the page took.
    ASSERT_TRUE(picture.save(QString::fromStdWString(pageScratch.file("samples/S.B32")), "PNG"));
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"UseSampleImg", 1);
    show();

    sysutil::WriteProfileStringW(L"Settings\\Measurements", L"SampleFileName", L"s.b32");
    // The temporary image lives until the end of this statement, so the pixels must be copied
    // during the signal call.
    host->GetImageSignal()(reinterpret_cast<unsigned char*>(discImage().data()), kBImgWidth, kBImgHeight, 3);
    // The sample replaces it: the test data's size.
    ASSERT_TRUE(runQtUntil([&] { return page->GetImageSize().cx == 8; }));
    // Had flags 3 been applied to the 48 pixels, place 7 would hold the one from index 47 - 7 =
    // 40.
    EXPECT_EQ(page->GetGreyImage()[7], 7) << "flags are dropped for a sample";
    EXPECT_TRUE(page->GetTestData().IsLoaded());

    // In capitals the name is no test data: it is read as a picture.
    sysutil::WriteProfileStringW(L"Settings\\Measurements", L"SampleFileName", L"S.B32");
    // Ends the injection of the first sample before the next image comes in.
    page->Show(1, true, nullptr, false);
    EXPECT_FALSE(CDisplayCollection::GetInjectMode());
    host->GetImageSignal()(reinterpret_cast<unsigned char*>(discImage().data()), kBImgWidth, kBImgHeight, 0);
    ASSERT_TRUE(runQtUntil([&] { return page->GetImageSize().cx == 10; }));
    EXPECT_FALSE(CDisplayCollection::GetInjectMode());
    EXPECT_EQ(page->GetGreyImage()[0], 90);
}

// The display's thread sends image after image while the GUI thread draws,
// changes the intensity and seeds: every image is copied on the display's
// thread and used on the GUI thread only.
TEST_F(AutoTraceBImagePageTest, ImagesFromTheDisplayThreadMeetTheGuiThreadOnlyThroughTheirCopies)
{
    show();
    emitImage(discImage(), kBImgWidth, kBImgHeight, 0);
    // A bounded burst: the GUI's message pump drains until its queue is
    // empty, which an endless sender would never let it be.
    constexpr int kImages = 300;
    // Written by the display thread and read by the GUI thread, hence atomic.
    std::atomic<int> sent{0};
    std::thread displayThread([&] {
        for (int n = 0; n < kImages; ++n) {
            host->OnCineUpdateActivate();
            ++sent;
            std::this_thread::yield();
        }
    });
    // Waits for the first image, so that the loop below really overlaps with the sender.
    ASSERT_TRUE(runQtUntil([&] { return sent > 0; }));
    for (int round = 0; round < 20; ++round) {
        drawn();
        page->OnIntensityChanged(0.01 * round, 1.0, 1.0);
        // Seeds in rounds 0, 5, 10 and 15, so traces run in between drawing and intensity changes.
        if (round % 5 == 0)
            page->CalcMeasurement(POINT{32, 24});
        // The condition is never met, so this just pumps queued images until the limit passes; the
        // result does not matter.
        runQtUntil([] { return false; }, 2);
    }
    // After the join no further image can be sent, and what remains is in the GUI's queue.
    displayThread.join();
    // The last image the display sent reaches the page.
    ASSERT_TRUE(runQtUntil([&] { return page->GetImageSize().cx == kBImgWidth; }));
    EXPECT_EQ(page->GetGreyImage().size(), std::size_t(kBImgWidth) * kBImgHeight);
}

} // namespace
