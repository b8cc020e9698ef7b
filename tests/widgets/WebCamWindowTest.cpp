// The webcam window starts the camera named in the profile among the video
// input devices (generated pictures stand in for cameras here), shows its
// frames scaled to its client area, hides and shows on request and follows
// the pointer when dragged.

#include "platformgui/QtTestApp.h"
#include "platform/gui/DialogTemplate.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/capture/VideoCaptureStream.h"
#include "platform/capture/VideoInputDevices.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"
#include "widgets/capture/CWebCamWnd.h"
#include "widgets/capture/VideoCapture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using platform::avi::lavfiVideoDevice;
using platform::avi::VideoInputDevice;

namespace {

constexpr QRgb kCamRed = qRgb(255, 0, 0);
constexpr QRgb kCamGreen = qRgb(0, 255, 0);
constexpr QRgb kCamBlue = qRgb(0, 0, 255);
constexpr QRgb kCamBlack = qRgb(0, 0, 0);

bool nearColour(QRgb pixel, QRgb colour)
{
    return std::abs(qRed(pixel) - qRed(colour)) < 40 && std::abs(qGreen(pixel) - qGreen(colour)) < 40 &&
           std::abs(qBlue(pixel) - qBlue(colour)) < 40;
}

QImage webcamPicture(CWnd& window)
{
    window.Invalidate();
    window.widget()->grab();
    std::lock_guard lock(window.bufferMutex());
    return window.backBuffer().copy();
}

// Waits until the window's client shows the colour at the point.
bool shows(CWnd& window, QPoint at, QRgb colour)
{
    return runQtUntil([&] { return nearColour(webcamPicture(window).pixel(at), colour); }, 10000);
}

// Red, with a green top-left and a blue bottom-right quarter.
VideoInputDevice quarters(const std::wstring& name, int width, int height)
{
    const std::string w = std::to_string(width / 2), h = std::to_string(height / 2);
    return {name, "lavfi",
            "color=c=red:size=" + std::to_string(width) + "x" + std::to_string(height) +
                ":rate=25,drawbox=x=0:y=0:w=" + w + ":h=" + h + ":color=lime:t=fill,drawbox=x=" + w + ":y=" + h +
                ":w=" + w + ":h=" + h + ":color=blue:t=fill,realtime"};
}

class WebCamWindowTest : public ::testing::Test {
protected:
    WebCamWindowTest()
    {
        qtTestApp();
        platform::ProfileStore::setFolder(m_profile.path());
        m_previousAnswerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& box) {
            m_boxes.push_back(box.text);
            return IDOK;
        });
    }
    ~WebCamWindowTest() override
    {
        CWebCamWnd::ReleaseInstance();
        CWebCamWnd::SetCreationRefused(false);
        AfxSetMainWnd(nullptr);
        platform::avi::clearTestVideoDevices();
        platform::gui::setMessageBoxAnswerer(m_previousAnswerer);
        platform::ProfileStore::setFolder({});
    }

    static unsigned long starts() { return platform::avi::VideoCaptureStream::startCount(); }

    ScratchFolder m_profile;
    GuiMessagePump m_pump;
    std::vector<std::wstring> m_boxes;
    platform::gui::MessageBoxAnswerer m_previousAnswerer;
};

TEST_F(WebCamWindowTest, DefaultCameraNameStartsItsDeviceAndLeavesTheOthersIdle)
{
    platform::avi::setTestVideoDevices({lavfiVideoDevice(L"Front Camera", "color=c=red", 64, 48),
                                        lavfiVideoDevice(L"Microsoft LifeCam Cinema", "color=c=blue", 32, 24)});
    const unsigned long before = starts();
    CWebCamWnd* webcam = CWebCamWnd::GetInstance();
    ASSERT_NE(webcam->GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWebCamWnd::GetInstance(), webcam);
    EXPECT_EQ(starts(), before + 1);
    VideoDevice* active = webcam->GetActiveDevice();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetId(), 2);
    EXPECT_STREQ(active->GetFriendlyName(), "Microsoft LifeCam Cinema");
    EXPECT_TRUE(active->IsStarted());
    EXPECT_TRUE(active->HasCallback());
    VideoDevice& first = active[-1];
    EXPECT_EQ(first.GetId(), 1);
    EXPECT_FALSE(first.IsStarted());
    EXPECT_FALSE(first.HasCallback());

    // A hidden top-most tool window of 320 × 240 in the corner of the
    // screen area that stands for a missing main window.
    EXPECT_FALSE(webcam->IsPlaying());
    EXPECT_TRUE(webcam->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_TRUE(webcam->GetExStyle() & WS_EX_TOOLWINDOW);
    CRect place;
    webcam->GetWindowRect(&place);
    EXPECT_EQ(place, CRect(1024 - 320, 768 - 240, 1024, 768));

    webcam->Play();
    EXPECT_TRUE(webcam->IsPlaying());
    EXPECT_TRUE(shows(*webcam, QPoint(160, 120), kCamBlue));
    const QImage picture = webcamPicture(*webcam);
    for (QPoint corner : {QPoint(1, 1), QPoint(318, 1), QPoint(1, 238), QPoint(318, 238)})
        EXPECT_TRUE(nearColour(picture.pixel(corner), kCamBlue)) << corner.x() << "," << corner.y();
}

TEST_F(WebCamWindowTest, ProfileNameWinsInExactCaseAndTheLastOfThatNameStaysActive)
{
    sysutil::WriteProfileStringW(L"Settings\\Capture", L"TovixCamName", L"Lab Cam");
    platform::avi::setTestVideoDevices({lavfiVideoDevice(L"lab cam", "color=c=red", 32, 24),
                                        lavfiVideoDevice(L"Lab Cam", "color=c=red", 32, 24),
                                        lavfiVideoDevice(L"Microsoft LifeCam Cinema", "color=c=red", 32, 24),
                                        lavfiVideoDevice(L"Lab Cam", "color=c=green", 32, 24)});
    const unsigned long before = starts();
    CWebCamWnd* webcam = CWebCamWnd::GetInstance();
    EXPECT_EQ(starts(), before + 2);
    VideoDevice* active = webcam->GetActiveDevice();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetId(), 4);
    VideoDevice* devices = active - 3;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(devices[i].GetId(), i + 1);
    EXPECT_FALSE(devices[0].IsStarted());
    EXPECT_TRUE(devices[1].IsStarted());
    EXPECT_FALSE(devices[2].IsStarted());
}

TEST_F(WebCamWindowTest, WithoutTheNamedCameraTheWindowStaysBlackAndPlaySearchesAgain)
{
    const std::vector<std::vector<VideoInputDevice>> machines = {
        {}, {lavfiVideoDevice(L"Front Camera", "color=c=red", 32, 24)}};
    for (const auto& machine : machines) {
        platform::avi::setTestVideoDevices(machine);
        const unsigned long before = starts();
        CWebCamWnd* webcam = CWebCamWnd::GetInstance();
        EXPECT_EQ(webcam->GetActiveDevice(), nullptr);
        webcam->Play();
        EXPECT_EQ(starts(), before);
        runQtUntil([] { return false; }, 200);
        EXPECT_TRUE(nearColour(webcamPicture(*webcam).pixel(160, 120), kCamBlack));

        // The camera is plugged in: the next Play finds it.
        platform::avi::setTestVideoDevices({lavfiVideoDevice(L"Microsoft LifeCam Cinema", "color=c=blue", 32, 24)});
        webcam->Pause();
        webcam->Play();
        EXPECT_EQ(starts(), before + 1);
        ASSERT_NE(webcam->GetActiveDevice(), nullptr);
        EXPECT_TRUE(shows(*webcam, QPoint(160, 120), kCamBlue));
        CWebCamWnd::ReleaseInstance();
        EXPECT_FALSE(CWebCamWnd::HasInstance());
    }
}

TEST_F(WebCamWindowTest, PauseKeepsTheCameraRunningAndStopEndsIt)
{
    platform::avi::setTestVideoDevices({lavfiVideoDevice(L"Microsoft LifeCam Cinema", "color=c=blue", 32, 24)});
    const unsigned long before = starts();
    CWebCamWnd* webcam = CWebCamWnd::GetInstance();
    VideoDevice* camera = webcam->GetActiveDevice();
    ASSERT_NE(camera, nullptr);

    webcam->TogglePlay();
    EXPECT_TRUE(webcam->IsPlaying());
    webcam->TogglePlay();
    EXPECT_FALSE(webcam->IsPlaying());
    EXPECT_EQ(starts(), before + 1);
    EXPECT_TRUE(camera->IsStarted());

    webcam->Play();
    webcam->Pause();
    EXPECT_FALSE(webcam->IsPlaying());
    EXPECT_TRUE(camera->IsStarted());
    EXPECT_EQ(webcam->GetActiveDevice(), camera);

    webcam->Play();
    webcam->Stop();
    EXPECT_FALSE(webcam->IsPlaying());
    EXPECT_FALSE(camera->IsStarted());
    EXPECT_EQ(webcam->GetActiveDevice(), nullptr);
    EXPECT_EQ(starts(), before + 1);

    // No device is active: the capture is built anew.
    webcam->Play();
    EXPECT_TRUE(webcam->IsPlaying());
    EXPECT_EQ(starts(), before + 2);
    ASSERT_NE(webcam->GetActiveDevice(), nullptr);
    EXPECT_TRUE(webcam->GetActiveDevice()->IsStarted());
}

TEST_F(WebCamWindowTest, SitsInTheMainWindowsBottomRightCorner)
{
    platform::avi::setTestVideoDevices({});
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"Main", L"", WS_POPUP, CRect(100, 50, 1000, 750), nullptr, 0));
    AfxSetMainWnd(&main);
    CRect place;
    CWebCamWnd::GetInstance()->GetWindowRect(&place);
    EXPECT_EQ(place, CRect(1000 - 320, 750 - 240, 1000, 750));
}

// Frames of any size fill the client area the right way up: pixel probes of
// the pattern's quarters.
TEST_F(WebCamWindowTest, FramesAreDrawnAtTheirOwnSizeScaledToTheClientArea)
{
    for (const auto& [width, height] : {std::pair{64, 48}, std::pair{30, 20}, std::pair{800, 600}}) {
        platform::avi::setTestVideoDevices({quarters(L"Microsoft LifeCam Cinema", width, height)});
        CWebCamWnd* webcam = CWebCamWnd::GetInstance();
        webcam->Play();
        ASSERT_TRUE(shows(*webcam, QPoint(80, 60), kCamGreen)) << width;
        const QImage picture = webcamPicture(*webcam);
        EXPECT_TRUE(nearColour(picture.pixel(240, 180), kCamBlue)) << width;
        EXPECT_TRUE(nearColour(picture.pixel(240, 60), kCamRed)) << width;
        EXPECT_TRUE(nearColour(picture.pixel(80, 180), kCamRed)) << width;
        CWebCamWnd::ReleaseInstance();
    }
}

TEST_F(WebCamWindowTest, FrameShorterThanItsSizeNeedsIsDropped)
{
    platform::avi::setTestVideoDevices({lavfiVideoDevice(L"Microsoft LifeCam Cinema", "color=c=blue", 30, 20)});
    CWebCamWnd* webcam = CWebCamWnd::GetInstance();
    webcam->Play();
    ASSERT_TRUE(shows(*webcam, QPoint(160, 120), kCamBlue));
    VideoDevice* camera = webcam->GetActiveDevice();
    ASSERT_NE(camera, nullptr);
    camera->Stop();
    ASSERT_EQ(camera->GetFrameBytes(), 92 * 20);
    // Green in device-independent byte order: blue, green, red.
    std::vector<unsigned char> green(92 * 20, 0);
    for (int row = 0; row < 20; ++row)
        for (int x = 0; x < 30; ++x)
            green[row * 92 + x * 3 + 1] = 255;
    CWebCamWnd::OnFrame(green.data(), 92 * 20 - 1, 24, camera);
    runQtUntil([] { return false; }, 200);
    EXPECT_TRUE(nearColour(webcamPicture(*webcam).pixel(160, 120), kCamBlue));
    CWebCamWnd::OnFrame(green.data(), 92 * 20, 24, camera);
    EXPECT_TRUE(shows(*webcam, QPoint(160, 120), kCamGreen));
}

TEST_F(WebCamWindowTest, DragKeepsTheGrabPointUnderThePointer)
{
    platform::avi::setTestVideoDevices({});
    CWebCamWnd* webcam = CWebCamWnd::GetInstance();
    webcam->Play();
    QWidget* widget = webcam->widget();
    const QPoint grab(10, 5);
    QMouseEvent press(QEvent::MouseButtonPress, grab, widget->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    for (const QPoint cursor : {QPoint(300, 200), QPoint(420, 333)}) {
        const QPoint local = widget->mapFromGlobal(cursor);
        QMouseEvent move(QEvent::MouseMove, local, cursor, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        CRect place;
        webcam->GetWindowRect(&place);
        EXPECT_EQ(place, CRect(cursor.x() - 10, cursor.y() - 5, cursor.x() - 10 + 320, cursor.y() - 5 + 240));
    }
    const QPoint last = widget->mapFromGlobal(QPoint(420, 333));
    QMouseEvent release(QEvent::MouseButtonRelease, last, QPoint(420, 333), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QMouseEvent after(QEvent::MouseMove, QPoint(50, 50), widget->mapToGlobal(QPoint(50, 50)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &after);
    CRect place;
    webcam->GetWindowRect(&place);
    EXPECT_EQ(place.TopLeft(), CPoint(410, 328));
}

TEST_F(WebCamWindowTest, WindowThatCannotBeMadeIsReportedAndTheCameraStillStarts)
{
    platform::avi::setTestVideoDevices({lavfiVideoDevice(L"Microsoft LifeCam Cinema", "color=c=blue", 32, 24)});
    CWebCamWnd::SetCreationRefused(true);
    const unsigned long before = starts();
    CWebCamWnd* webcam = CWebCamWnd::GetInstance();
    EXPECT_EQ(webcam->GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_boxes, std::vector<std::wstring>{L"Failed to create webcam window."});
    EXPECT_EQ(starts(), before + 1);
    ASSERT_NE(webcam->GetActiveDevice(), nullptr);
    // Frames find no window to go to, and nothing breaks.
    runQtUntil([] { return false; }, 150);
}

TEST_F(WebCamWindowTest, CameraThatFailsToStartIsLoggedAndLeavesNoDeviceActive)
{
    platform::avi::setTestVideoDevices({lavfiVideoDevice(L"Microsoft LifeCam Cinema", "color=c=blue", 32, 24),
                                        {L"Microsoft LifeCam Cinema", "lavfi", "nosuchsource"}});
    const unsigned long before = starts();
    CWebCamWnd* webcam = CWebCamWnd::GetInstance();
    EXPECT_EQ(starts(), before + 1);
    EXPECT_EQ(webcam->GetActiveDevice(), nullptr);
    webcam->Play();
    EXPECT_TRUE(webcam->IsPlaying());
    EXPECT_EQ(webcam->GetActiveDevice(), nullptr);
    runQtUntil([] { return false; }, 200);
    EXPECT_TRUE(nearColour(webcamPicture(*webcam).pixel(160, 120), kCamBlack));
}

TEST_F(WebCamWindowTest, LongDeviceNamesAreCutToTheirBuffers)
{
    const std::wstring longName(300, L'\u0141'); // Ł: low byte 0x41
    platform::avi::setTestVideoDevices({lavfiVideoDevice(longName, "color=c=blue", 8, 8)});
    VideoCapture capture;
    ASSERT_EQ(capture.NumDevices(), 1);
    const VideoDevice& device = capture.GetDevices()[0];
    EXPECT_EQ(std::wstring(device.GetWideName()), longName.substr(0, 127));
    EXPECT_EQ(std::string(device.GetFriendlyName()), std::string(127, 'A'));
    EXPECT_FALSE(device.IsStarted());
}

TEST_F(WebCamWindowTest, EveryDeviceIsSetUpHoweverManyThereAre)
{
    std::vector<VideoInputDevice> machine;
    for (int i = 0; i < 11; ++i)
        machine.push_back(lavfiVideoDevice(L"Camera " + std::to_wstring(i), "color=c=blue", 8, 8));
    machine.push_back({L"", "lavfi", "color=c=red:size=8x8"}); // no name: not set up
    platform::avi::setTestVideoDevices(machine);
    VideoCapture capture;
    ASSERT_EQ(capture.NumDevices(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(capture.GetDevices()[i].GetId(), i + 1);
        EXPECT_EQ(std::string(capture.GetDevices()[i].GetFriendlyName()), "Camera " + std::to_string(i));
    }
}

TEST_F(WebCamWindowTest, DevicesAreListedByName)
{
    platform::avi::setTestVideoDevices({lavfiVideoDevice(L"One", "color=c=blue", 8, 8)});
    std::vector<VideoInputDevice> devices;
    EXPECT_EQ(CWebCamWnd::EnumerateDevices(&devices), 0);
    std::vector<std::wstring> names;
    CWebCamWnd::DisplayDeviceInformation(devices, &names);
    EXPECT_EQ(names, std::vector<std::wstring>{L"One"});
    platform::avi::setTestVideoDevices({});
    EXPECT_EQ(CWebCamWnd::EnumerateDevices(&devices), CWebCamWnd::kNoDevices);
}

// Frames keep arriving from the capture thread while the GUI thread paints
// the window: ThreadSanitizer watches both.
TEST_F(WebCamWindowTest, FramesArrivingWhilePaintingStayOnTheGuiThread)
{
    platform::avi::setTestVideoDevices(
        {{L"Microsoft LifeCam Cinema", "lavfi", "testsrc=size=320x240:rate=100,realtime"}});
    CWebCamWnd* webcam = CWebCamWnd::GetInstance();
    webcam->Play();
    QElapsedTimer clock;
    clock.start();
    int coloured = 0;
    while (clock.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        coloured += !nearColour(webcamPicture(*webcam).pixel(160, 120), kCamBlack);
    }
    EXPECT_GT(coloured, 0);
}

} // namespace
