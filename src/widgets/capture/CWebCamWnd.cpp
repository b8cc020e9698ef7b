#include "widgets/capture/CWebCamWnd.h"

#include "platform/Utf8.h"
#include "platform/Window.h"
#include "platform/capture/VideoCaptureError.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/DeviceIndependentBits.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "widgets/capture/VideoCapture.h"

#include <cstdio>
#include <cwchar>

namespace {

constexpr char kWebCamSource[] = "widgets/CWebCamWnd.cpp";
constexpr const wchar_t* kCaptureSection = L"Settings\\Capture";
constexpr const wchar_t* kCameraNameEntry = L"TovixCamName";
constexpr const wchar_t* kDefaultCameraName = L"Microsoft LifeCam Cinema";
constexpr int kFirstFrameWidth = 640;
constexpr int kFirstFrameHeight = 480;

std::atomic<bool> g_webcamCreationRefused{false};

CString configuredCameraName()
{
    return CString(sysutil::GetProfileStringW(kCaptureSection, kCameraNameEntry, kDefaultCameraName));
}

} // namespace

std::atomic<CWebCamWnd*> CWebCamWnd::s_instance{nullptr};

CWebCamWnd::CWebCamWnd(CWnd* parent)
{
    CWebCamWnd* none = nullptr;
    s_instance.compare_exchange_strong(none, this);
    CreateWnd(parent);
}

CWebCamWnd::~CWebCamWnd()
{
    DeleteCapture();
    DestroyWindow();
    CWebCamWnd* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

CWebCamWnd* CWebCamWnd::GetInstance()
{
    if (CWebCamWnd* instance = s_instance.load())
        return instance;
    // The constructor makes the new window the instance.
    return new CWebCamWnd(AfxGetMainWnd());
}

bool CWebCamWnd::HasInstance()
{
    return s_instance.load() != nullptr;
}

void CWebCamWnd::ReleaseInstance()
{
    delete s_instance.load();
}

void CWebCamWnd::SetCreationRefused(bool refused)
{
    g_webcamCreationRefused = refused;
}

BOOL CWebCamWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    return !g_webcamCreationRefused && CWnd::PreCreateWindow(cs);
}

BOOL CWebCamWnd::CreateWnd(CWnd* parent)
{
    if (m_created)
        return true;
    CRect area(0, 0, 1024, 768);
    if (parent && parent->GetSafeHwnd())
        parent->GetWindowRect(&area);
    const CRect place(area.right - kWidth, area.bottom - kHeight, area.right, area.bottom);
    if (CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"WebCamWnd", L"", WS_POPUP, place, nullptr, 0)) {
        m_created = true;
        m_memory.CreateCompatibleDC(nullptr);
        ResizeFrameBitmap(CSize(kFirstFrameWidth, kFirstFrameHeight));
        std::lock_guard lock(m_frameMutex);
        m_frameTarget = GetSafeHwnd();
    } else {
        platform::gui::MessageBox(nullptr, L"Failed to create webcam window.", L"");
    }
    InitCam(configuredCameraName());
    // A top-most popup of the window layer stays above the other windows
    // without being activated, moved or sized.
    return true;
}

void CWebCamWnd::ResizeFrameBitmap(CSize size)
{
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->CreateCompatibleBitmap(&m_memory, size.cx, size.cy))
        return;
    m_memory.SelectObject(bitmap.get());
    // Black until the first frame, like the window's background.
    m_memory.FillSolidRect(CRect(0, 0, size.cx, size.cy), RGB(0, 0, 0));
    m_frameBitmap = std::move(bitmap);
    m_frameSize = size;
}

void CWebCamWnd::DeleteCapture()
{
    if (m_active)
        m_active->Stop();
    m_active = nullptr;
    // Every device's capture thread ends with it; a frame it left waiting
    // is not shown.
    m_capture.reset();
    std::lock_guard lock(m_frameMutex);
    m_frameQueued = false;
}

void CWebCamWnd::InitCam(CString name)
{
    try {
        DeleteCapture();
        m_capture = std::make_unique<VideoCapture>();
        VideoDevice* devices = m_capture->GetDevices();
        for (int i = 0; i < m_capture->NumDevices(); ++i) {
            VideoDevice& device = devices[i];
            if (name.str() == device.GetWideName()) {
                m_active = &device;
                device.SetCallback(&CWebCamWnd::OnFrame);
                device.Start();
            } else {
                device.Stop();
                device.SetCallback(nullptr);
            }
        }
    } catch (const platform::avi::VideoCaptureError& error) {
        kvzLogger::kvzLogHelper(kWebCamSource, "CWebCamWnd::InitCam", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Webcam %s could not be started: %S", name.str().c_str(), error.what());
        DeleteCapture();
    }
}

void CWebCamWnd::Play()
{
    if (!m_active)
        InitCam(configuredCameraName());
    ShowWindow(SW_SHOW);
}

void CWebCamWnd::Pause()
{
    ShowWindow(SW_HIDE);
}

void CWebCamWnd::Stop()
{
    ShowWindow(SW_HIDE);
    if (m_active)
        m_active->Stop();
    m_active = nullptr;
}

void CWebCamWnd::TogglePlay()
{
    if (IsPlaying())
        Pause();
    else
        Play();
}

BOOL CWebCamWnd::IsPlaying() const
{
    return IsWindowVisible();
}

void CWebCamWnd::OnFrame(unsigned char* data, int length, int bitsPerPixel, VideoDevice* device)
{
    CWebCamWnd* window = s_instance.load();
    if (window && device)
        window->QueueFrame(data, length, bitsPerPixel, device->GetFrameSize());
}

void CWebCamWnd::QueueFrame(const unsigned char* data, int length, int bitsPerPixel, CSize size)
{
    const std::size_t needed =
        platform::gui::dibImageBytes(platform::gui::dibHeader(size.cx, size.cy, bitsPerPixel));
    // A frame shorter than its size needs is dropped whole.
    if (!data || needed == 0 || length < 0 || static_cast<std::size_t>(length) < needed)
        return;
    std::lock_guard lock(m_frameMutex);
    if (!m_frameTarget)
        return;
    // The newest frame replaces one the GUI thread has not drawn yet.
    m_queuedFrame.assign(data, data + needed);
    m_queuedSize = size;
    m_queuedBits = bitsPerPixel;
    m_frameQueued = true;
    if (!m_framePosted)
        m_framePosted = platform::postMessage(m_frameTarget, kFrameMessage, 0, 0);
}

void CWebCamWnd::DrawQueuedFrame()
{
    CSize size;
    int bits = 0;
    {
        std::lock_guard lock(m_frameMutex);
        m_framePosted = false;
        if (!m_frameQueued)
            return;
        m_frameQueued = false;
        m_drawnFrame.swap(m_queuedFrame);
        size = m_queuedSize;
        bits = m_queuedBits;
    }
    DrawCapture(0, 0, size.cx, size.cy, bits, m_drawnFrame.data());
}

void CWebCamWnd::DrawCapture(int x, int y, int width, int height, int bitsPerPixel, unsigned char* data)
{
    if (!m_created)
        return;
    const BITMAPINFOHEADER header = platform::gui::dibHeader(width, height, bitsPerPixel);
    const std::size_t bytes = platform::gui::dibImageBytes(header);
    if (bytes == 0 || !data)
        return;
    if (m_frameSize != CSize(width, height))
        ResizeFrameBitmap(CSize(width, height));
    SetDIBitsToDevice(&m_memory, x, y, header, data, bytes);
    Invalidate();
    // A hidden window has no place among the others to change.
    if (IsWindowVisible())
        BringWindowToTop();
}

void CWebCamWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SetStretchBltMode(HALFTONE);
    dc.StretchBlt(0, 0, client.Width(), client.Height(), &m_memory, 0, 0, m_frameSize.cx, m_frameSize.cy, SRCCOPY);
}

LRESULT CWebCamWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFrameMessage) {
        DrawQueuedFrame();
        return 0;
    }
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
        MSG msg{GetSafeHwnd(), message, wParam, lParam};
        PreTranslateMessage(&msg);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CWebCamWnd::PreTranslateMessage(MSG* msg)
{
    if (!msg || msg->hwnd != GetSafeHwnd())
        return CWnd::PreTranslateMessage(msg);
    switch (msg->message) {
    case WM_LBUTTONDOWN:
        m_dragging = true;
        m_grab = CPoint(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
        break;
    case WM_MOUSEMOVE:
        if (m_dragging) {
            const POINT cursor = platform::gui::lastCursorPos();
            CRect place;
            GetWindowRect(&place);
            MoveWindow(cursor.x - m_grab.x, cursor.y - m_grab.y, place.Width(), place.Height(), true);
        }
        break;
    case WM_LBUTTONUP:
        m_dragging = false;
        break;
    default:
        break;
    }
    return CWnd::PreTranslateMessage(msg);
}

long CWebCamWnd::EnumerateDevices(std::vector<platform::avi::VideoInputDevice>* devices)
{
    try {
        std::vector<platform::avi::VideoInputDevice> found = platform::avi::videoInputDevices();
        const bool none = found.empty();
        if (devices)
            *devices = std::move(found);
        return none ? kNoDevices : 0;
    } catch (const platform::avi::VideoCaptureError& error) {
        return error.code();
    }
}

void CWebCamWnd::DisplayDeviceInformation(const std::vector<platform::avi::VideoInputDevice>& devices,
                                          std::vector<std::wstring>* names)
{
    for (const platform::avi::VideoInputDevice& device : devices) {
        if (names)
            names->push_back(device.name);
        kvzLogger::kvzLogHelper(kWebCamSource, "CWebCamWnd::DisplayDeviceInformation", __LINE__,
                                kvzLogger::LOG_INFO, 0)(L"%s", device.name.c_str());
        std::printf("%s\n", platform::toUtf8(device.name).c_str());
        if (device.format == "video4linux2")
            std::printf("Device path: %s\n", device.url.c_str());
    }
}
