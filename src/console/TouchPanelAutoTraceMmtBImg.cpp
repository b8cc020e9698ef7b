/*
 * Shows B frames with the follicle traces over them and turns a click on the image into a seed for
 * the tracer. A frame arrives in OnUpdateBImage, waits under a lock and is taken up by applyImage
 * when the posted message reaches the window's thread. The unmapped grey plane is kept apart from
 * the display pixels, so a change of intensity needs only a remap and a repaint. Show connects the
 * page to the display and the measurement collection; hiding it undoes that.
 */
#include "console/TouchPanelAutoTraceMmtBImg.h"

#include "Display/CDisplay.h"
#include "Display/CDisplayCollection.h"
#include "Measurements/CAutoTrace.h"
#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackage.h"
#include "commonui/ImageFile.h"
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "console/AutoTraceResultList.h"
#include "console/ConsoleFactory.h"
#include "console/ConsoleSounds.h"
#include "console/OrvenaParams.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanelAutoTraceImgIntensity.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kBImagePanelType = 25;
constexpr int kBImageIntensityPanelType = 28;
constexpr int kBImageFollicleType = 44;
constexpr const char* kBImageSource = "src/console/TouchPanelAutoTraceMmtBImg";
constexpr const wchar_t* kBImageSettings = L"Settings\\Measurements";
constexpr float kBImageStartZoom = 1.5f;

const TouchPanelRegistration g_bImageRegistration(kBImagePanelType, &MakeTouchPage<CTouchPanelAutoTraceMmtBImg>);

kvzLogger::kvzLogHelper bImageLog(const char* function, int line, kvzLogger::LogType level)
{
    return kvzLogger::kvzLogHelper(kBImageSource, function, line, level, 0);
}

CTouchOverlay* bImageOverlay()
{
    return CTouchOverlay::peekInstance();
}

// The page's fonts: the measurement font size (tenths of a point) times 0.8.
int bImageFontSize()
{
    // The default of 120 gives 96, that is 9.6 points.
    return static_cast<int>(sysutil::GetProfileIntW(kBImageSettings, L"FontSize", 120) * 0.8);
}

} // namespace

// The constructing thread is remembered as the GUI thread, and OnUpdateBImage relies on that to
// recognise frames the page injected itself, so the page has to be created there.
CTouchPanelAutoTraceMmtBImg::CTouchPanelAutoTraceMmtBImg() : m_guiThread(std::this_thread::get_id())
{
    m_slotImage.bind(this, &CTouchPanelAutoTraceMmtBImg::OnUpdateBImage);
    m_slotMeasurement.bind(this, &CTouchPanelAutoTraceMmtBImg::Redraw);
    m_slotIntensity.bind(this, &CTouchPanelAutoTraceMmtBImg::OnIntensityChanged);
    m_slotPackage.bind(this, &CTouchPanelAutoTraceMmtBImg::OnPackageSwitched);
    m_listFont.CreatePointFont(bImageFontSize(), L"Arial Bold");
    m_tipFont.CreatePointFont(bImageFontSize(), L"Calibri");
    // Gives the buffer the size Draw expects for the starting image size, so the page paints black
    // before the first frame.
    m_pagePixels.assign(static_cast<std::size_t>(m_imageSize.cx) * static_cast<std::size_t>(m_imageSize.cy), 0);
    m_questionIcon = LoadImageFromIconStore(L"misc/notification_question.png");
    m_tipFlag = tipWanted();
}

CTouchPanelAutoTraceMmtBImg::~CTouchPanelAutoTraceMmtBImg()
{
    // The slots go first, so that signals no longer lead into a page whose engine is being taken
    // away.
    m_slotImage.disconnectAll();
    m_slotMeasurement.disconnectAll();
    m_slotIntensity.disconnectAll();
    m_slotPackage.disconnectAll();
    CAutoTrace::DestroyEngine();
    if (CDisplay* display = hostDisplay())
        display->DisconnectToCineUpdateSlot();
}

bool CTouchPanelAutoTraceMmtBImg::tipWanted() const
{
    // A missing profile value counts as 1, so on this console type the tip shows until it is
    // turned off.
    return utilsOrvena::GetConsoleType() == eConsoleStelvo &&
           sysutil::GetProfileIntW(kBImageSettings, L"FollicleAutoTraceStelvoTips", 1) >= 1;
}

bool CTouchPanelAutoTraceMmtBImg::supportsFollicles() const
{
    const CMeasurementCollection* collection = m_params ? m_params->measurementCollection : nullptr;
    return collection && collection->m_packages.GetPackage().SupportsAutoTraceFollicle();
}

CDisplay* CTouchPanelAutoTraceMmtBImg::hostDisplay() const
{
    // The display depends on the current mode as well as on the collection; with either missing
    // there is none, and callers must test for null.
    if (!m_params || !m_params->displayCollection || !m_params->modeVariables)
        return nullptr;
    return m_params->displayCollection->GetHostDisplay(*m_params->modeVariables);
}

CRect CTouchPanelAutoTraceMmtBImg::clientArea() const
{
    // Without a window the rectangle stays empty, so no point lies inside it.
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetClientRect(&client);
    return client;
}

void CTouchPanelAutoTraceMmtBImg::Show(int show, bool force, CBitmap* background, bool notify)
{
    CMeasurementCollection* collection = m_params ? m_params->measurementCollection : nullptr;
    // A package without follicle tracing turns a request to show into a hide, which then also
    // disconnects the slots below.
    if (collection && !supportsFollicles())
        show = 0;
    CTouchPanel::Show(show, force, background, notify);
    if (!collection || !m_params->displayCollection)
        return;
    CTouchOverlay* overlay = bImageOverlay();
    // Connected whether the page is shown or hidden, and not released on hiding, so the display
    // pixels keep following the intensity page.
    if (auto* intensity = overlay ? dynamic_cast<CTouchPanelAutoTraceImgIntensity*>(
                                        overlay->FindPanel(kBImageIntensityPanelType, nullptr))
                                  : nullptr)
        intensity->m_onIntensityChangeSignal.connect(&m_slotIntensity);
    CDisplay* display = hostDisplay();
    if (show) {
        collection->m_onRemoveMeasurementTool.connect(&m_slotMeasurement);
        collection->m_packages.m_onPackageSwitched.connect(&m_slotPackage);
        // The engine is asked for before any frame is requested, because applyImage hands each
        // usable frame to the tracer.
        if (CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl())
            control->createEngine();
        if (display) {
            display->GetImageSignal().connect(&m_slotImage);
            display->ConnectToCineUpdateSlot(&m_imageRequest);
            // Asks for a frame at once instead of waiting for the display's next one. The image
            // slot is connected by now, so the answer is not missed.
            m_imageRequest();
        }
    } else {
        m_slotImage.disconnectAll();
        m_slotMeasurement.disconnectAll();
        m_slotPackage.disconnectAll();
        if (display)
            display->DisconnectToCineUpdateSlot();
    }
    m_tipFlag = tipWanted();
    // Showing and hiding both end the injection mode that LoadTestData switches on.
    CDisplayCollection::SetInjectMode(false);
}

// May run on a thread other than the GUI's, so it only stores the frame and leaves the image, zoom
// view and window drawing alone. The thread is compared first, so m_injecting is read on the GUI
// thread only.
void CTouchPanelAutoTraceMmtBImg::OnUpdateBImage(unsigned char* image, int width, int height, int flags)
{
    // The page's own injection echoes here on the GUI thread; that frame is
    // already the page's image.
    if (std::this_thread::get_id() == m_guiThread && m_injecting)
        return;
    // Four bytes a pixel: 640 by 480 needs 1,228,800 bytes. A missing image or a size of zero or
    // less copies nothing, and the empty buffer later stands for "no image".
    const std::size_t bytes =
        image && width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 : 0;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending.pixels.assign(image, image + bytes);
        m_pending.width = width;
        m_pending.height = height;
        m_pending.flags = flags;
        // The exchange returns the former flag, so only the first frame since the last pick-up
        // posts a message. Later ones overwrite the waiting frame, and a busy GUI thread gets the
        // newest one instead of a long queue.
        post = !std::exchange(m_pendingPosted, true);
    }
    if (post && GetSafeHwnd())
        PostMessage(kImageArrivedMessage, 0, 0);
}

void CTouchPanelAutoTraceMmtBImg::takePendingImage()
{
    PendingImage taken;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        // Swapping keeps the lock short, and the flag is cleared under the same lock, so a frame
        // that arrives just afterwards posts its own message. The slow work in applyImage runs
        // with the lock released.
        std::swap(taken, m_pending);
        m_pendingPosted = false;
    }
    applyImage(taken.pixels.empty() ? nullptr : taken.pixels.data(), taken.width, taken.height, taken.flags);
}

// Puts a sample from a file in place of the frame when the profile asks for it. The image pointer
// then leads into m_testData or into pixels, so the caller must keep pixels alive as long as it
// uses the image. On false the arguments are unchanged and the arrived frame is used.
bool CTouchPanelAutoTraceMmtBImg::loadSampleImage(const unsigned char*& image, int& width, int& height,
                                                  std::vector<std::uint8_t>& pixels)
{
    if (sysutil::GetProfileIntW(kBImageSettings, L"UseSampleImg", 0) == 0)
        return false;
    const std::wstring name = sysutil::GetProfileStringW(kBImageSettings, L"SampleFileName", L"LesionSample-1.png");
    const std::wstring path = kvzPath::getPath(kvzPath::Samples, name);
    // The length is tested first because size() is unsigned and subtracting 4 from a shorter name
    // would wrap. The comparison is case-sensitive.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, L".b32") == 0) {
        // The injected frame comes back on the image signal at once; the
        // page takes the frame from the file instead.
        const bool wasInjecting = std::exchange(m_injecting, true);
        const bool loaded = LoadTestData(path);
        // The former value is put back, not simply false, so an injection already under way
        // outside this call keeps its mark.
        m_injecting = wasInjecting;
        if (!loaded)
            return false;
        image = m_testData.GetFrame(0);
        width = m_testData.GetWidth();
        height = m_testData.GetHeight();
        return true;
    }
    const std::unique_ptr<CBitmap> bitmap = BitmapFromFile(path, 0, CSize(0, 0), false);
    BITMAP info{};
    if (!bitmap || !bitmap->GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    pixels.assign(static_cast<std::size_t>(info.bmWidth) * static_cast<std::size_t>(info.bmHeight) * 4, 0);
    bitmap->GetBitmapBits(pixels.size(), pixels.data());
    image = pixels.data();
    width = info.bmWidth;
    height = info.bmHeight;
    return true;
}

void CTouchPanelAutoTraceMmtBImg::applyImage(const unsigned char* image, int width, int height, int flags)
{
    m_imageFlags = flags;
    std::vector<std::uint8_t> samplePixels;
    // The flags describe the frame that arrived. A sample takes that frame's place, so it must not
    // be inverted or mirrored by them.
    if (loadSampleImage(image, width, height, samplePixels))
        m_imageFlags = 0;
    // Negative sizes become 0 before they are multiplied as unsigned numbers, where they would
    // turn into huge ones. The page then has no grey plane and paints black, or nothing at all for
    // a zero size.
    if (!image || width <= 0 || height <= 0) {
        image = nullptr;
        width = std::max(width, 0);
        height = std::max(height, 0);
    }
    m_grey.clear();
    bImageLog(__func__, __LINE__, kvzLogger::LOG_DEBUG)(L"B img size[%d, %d]", width, height);
    m_imageSize = USize(width, height);
    const CRect client = clientArea();
    m_zoomView.SetImageSize(m_imageSize, false);
    m_zoomView.SetViewRect(URect(0, 0, client.Width(), client.Height()), true);
    // Each applied frame starts again at this factor, so an earlier zoom is not carried over.
    m_zoomView.SetZoomFactor(kBImageStartZoom);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (image) {
        m_grey.resize(count);
        // Only the first byte of each four-byte pixel is kept as its grey: pixel 10 is read from
        // byte 40.
        for (std::size_t i = 0; i < count; ++i)
            m_grey[i] = image[i * 4];
        // The two flags are independent bits, so a value of 3 inverts and then mirrors.
        if (m_imageFlags & 2)
            sysutil::InvertImageB(m_grey.data(), width, height, 1);
        if (m_imageFlags & 1)
            sysutil::MirrorImageB(m_grey.data(), width, height, 1);
        // Comes after the flips, so a click on the page and the tracer agree on positions, and
        // before the intensity mapping, so the display settings do not affect the trace.
        CAutoTrace::ResetInputImg(m_grey.data(), Gdiplus::Rect{0, 0, width, height});
    }
    // Sized to the new frame first, since remapImage does nothing when the two buffers differ in
    // length.
    m_pagePixels.assign(count, 0);
    double brightness = 0.0, contrast = 1.0, gamma = 1.0;
    currentIntensity(brightness, contrast, gamma);
    remapImage(brightness, contrast, gamma);
    Redraw();
}

void CTouchPanelAutoTraceMmtBImg::currentIntensity(double& brightness, double& contrast, double& gamma) const
{
    CTouchOverlay* overlay = bImageOverlay();
    const auto* intensity =
        overlay ? dynamic_cast<const CTouchPanelAutoTraceImgIntensity*>(overlay->FindPanel(kBImageIntensityPanelType, nullptr))
                : nullptr;
    // Without the intensity page the caller's values stand, so they must be set before the call.
    if (!intensity)
        return;
    brightness = intensity->GetBrightness();
    contrast = intensity->GetContrast();
    gamma = intensity->GetGamma();
}

int CTouchPanelAutoTraceMmtBImg::MapIntensity(int grey, double brightness, double contrast, double gamma)
{
    const double x = grey / 255.0;
    // Brightness is added before contrast multiplies, so contrast scales it too. Grey 51 is 0.2;
    // with gamma 1, brightness 0.1 and contrast 1 this gives 0.3 times 255, or 76.5, which is cut
    // to 76. The result is at least 1, so a mapped pixel is never fully black.
    const double y = (std::pow(x, gamma) + brightness) * contrast * 255.0;
    // Clamped before the conversion, so that no value overflows an int.
    const double limited = std::clamp(y, 1.0, 255.0);
    return std::clamp(static_cast<int>(limited), 1, 255);
}

void CTouchPanelAutoTraceMmtBImg::remapImage(double brightness, double contrast, double gamma)
{
    // The transform below writes one display pixel for each grey without checking bounds, so the
    // lengths must agree.
    if (m_grey.empty() || m_pagePixels.size() != m_grey.size())
        return;
    // Grey has only 256 values, so the costly power is worked out once for each of them and not
    // for each pixel.
    std::uint32_t table[256];
    for (int g = 0; g < 256; ++g) {
        const auto v = static_cast<std::uint32_t>(MapIntensity(g, brightness, contrast, gamma));
        // The same value goes into the three low bytes, which makes a neutral grey: 0x4C becomes
        // 0x4C4C4C.
        table[g] = v | v << 8 | v << 16;
    }
    std::transform(m_grey.begin(), m_grey.end(), m_pagePixels.begin(), [&](std::uint8_t g) { return table[g]; });
}

void CTouchPanelAutoTraceMmtBImg::OnIntensityChanged(double brightness, double contrast, double gamma)
{
    if (m_grey.empty())
        return;
    remapImage(brightness, contrast, gamma);
    Redraw();
}

void CTouchPanelAutoTraceMmtBImg::OnPackageSwitched(const CPackage& package)
{
    // Only hides. A switch to a package that supports follicles does not bring the page back from
    // here.
    if (m_shown && !package.SupportsAutoTraceFollicle())
        Show(0, false, nullptr, true);
}

void CTouchPanelAutoTraceMmtBImg::Redraw()
{
    if (!GetSafeHwnd())
        return;
    // Paints at once on the window instead of waiting for a paint message.
    CClientDC dc(this);
    Draw(&dc);
}

void CTouchPanelAutoTraceMmtBImg::Draw(CDC* dc)
{
    if (!dc)
        return;
    const int width = m_imageSize.cx;
    const int height = m_imageSize.cy;
    const CRect client = clientArea();
    // CreateBitmap reads width times height pixels from the buffer, so a buffer of another length
    // must not get there.
    if (width > 0 && height > 0 && m_pagePixels.size() == static_cast<std::size_t>(width) * height) {
        CBitmap picture;
        // The bitmap gets its own copy of the pixels, so traces drawn into it leave m_pagePixels
        // unmarked for the next paint.
        picture.CreateBitmap(width, height, 1, 32, m_pagePixels.data());
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* previous = memory.SelectObject(&picture);
        const CMeasurementCollection* collection = m_params ? m_params->measurementCollection : nullptr;
        if (collection && CMeasurementActionControlFactory::getAutoTraceCtrl()) {
            // The traces are drawn at image size, before the stretch, so they zoom and pan
            // together with the image. Destroyed, hidden or invalid ones and tools of other types
            // are left out.
            for (int n = 0; n < collection->GetMmtCount(); ++n) {
                CMeasurement* tool = collection->GetMmt(static_cast<unsigned>(n));
                const auto* traced = dynamic_cast<const CAutoTrace*>(tool);
                if (tool && !tool->IsDestroyed() && tool->GetType() == kBImageFollicleType && tool->IsVisible() &&
                    traced && traced->isValid())
                    tool->Draw(&memory, false);
            }
        }
        const URect source = m_zoomView.GetImageRectToDraw();
        const URect target = m_zoomView.GetDrawRect();
        // This mode drops or repeats pixels without blending them, so enlarged pixels keep their
        // own grey.
        dc->SetStretchBltMode(COLORONCOLOR);
        dc->StretchBlt(target.left, target.top, target.Width(false), target.Height(), &memory, source.left, source.top,
                       source.Width(false), source.Height(), SRCCOPY);
        // GDI cannot delete a bitmap that is still selected into a device context, so the old one
        // is selected back before picture is destroyed.
        memory.SelectObject(previous);
    }
    const CMeasurementCollection* collection = m_params ? m_params->measurementCollection : nullptr;
    // The image is painted in any case; only the result list and the tip depend on the console
    // being on the main screen.
    if (!utilsOrvena::IsConsoleOnMainScreen())
        return;
    if (collection)
        AutoTraceResultList::Draw(*dc, *collection, m_listFont, client.Width(), client.Height());
    if (m_tipFlag)
        AutoTraceResultList::DrawTip(*dc, m_tipFont, m_questionIcon.get(), client.Height());
}

bool CTouchPanelAutoTraceMmtBImg::inClientArea(const POINT& point) const
{
    return clientArea().PtInRect(point);
}

void CTouchPanelAutoTraceMmtBImg::onButtonDown(const POINT& point)
{
    PlayTouchSound(kTouchPressSound, 0);
    if (!inClientArea(point))
        return;
    // Marks where a pan would start. Until onMouseMove sets m_moved, the gesture counts as a
    // click.
    m_lastPosition = UPoint(point);
    m_pressing = true;
    m_moved = false;
}

void CTouchPanelAutoTraceMmtBImg::onMouseMove(const POINT& point)
{
    if (!m_pressing || !inClientArea(point))
        return;
    // At the fitting zoom or below there is nothing to pan. m_moved stays false, so a press that
    // slides a little here still places a seed on release.
    if (m_zoomView.GetZoomFactor() <= m_zoomView.GetFitZoomFactor())
        return;
    const int dx = point.x - m_lastPosition.x;
    const int dy = point.y - m_lastPosition.y;
    // A finger trembles, so touch must travel more than 2 pixels on one axis: a move of (2, -2) is
    // ignored and (3, 0) pans. With other input any movement counts.
    const int threshold = MouseCapture::GetInput() == eInputTouch ? 2 : 0;
    if (std::abs(dx) <= threshold && std::abs(dy) <= threshold)
        return;
    // Set before the view is asked to move, so dragging against the image's edge still counts as a
    // drag and places no seed.
    m_moved = true;
    const USize moved = m_zoomView.OffsetView(USize(dx, dy));
    if (moved.cx == 0 && moved.cy == 0)
        return;
    Redraw();
    // Advanced only after the view has moved. Ignored small moves therefore add up, and a slow
    // drag passes the threshold in the end.
    m_lastPosition = UPoint(point);
}

void CTouchPanelAutoTraceMmtBImg::onButtonUp(const POINT& point)
{
    PlayTouchSound(kTouchReleaseSound, 0);
    m_pressing = false;
    if (!m_moved) {
        CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl();
        // A click turns the mode on by itself when it is off and the package allows it, before the
        // seed is handed on.
        if (inClientArea(point) && control && !control->isAutoTraceOn() && supportsFollicles())
            control->enterAutoTrace(false);
        const CMeasurementCollection* collection = m_params ? m_params->measurementCollection : nullptr;
        // A trace that has left auto mode is put back into it, so that the new seed finds it in
        // auto mode.
        if (auto* traced = collection ? dynamic_cast<CAutoTrace*>(collection->GetActiveMmt()) : nullptr;
            traced && !traced->IsAutoMode())
            traced->SetAutoMode(true);
        // Kept in window coordinates; CalcMeasurement makes its own conversion to image
        // coordinates.
        m_seed = UPoint(point);
        CalcMeasurement(point);
        m_lastPosition = UPoint(0, 0);
    }
    m_moved = false;
}

bool CTouchPanelAutoTraceMmtBImg::CalcMeasurement(const POINT& point)
{
    CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl();
    // A click during editing belongs to the edit and must not start a new calculation.
    if (!control || control->isEditing())
        return false;
    // The tool is given image coordinates, so the same spot gives the same seed at any zoom or
    // pan. A point beside the image is logged and refused.
    const POINT image = m_zoomView.GetPointImage(point);
    if (!m_zoomView.PtInImgRect(image)) {
        bImageLog(__func__, __LINE__, kvzLogger::LOG_INFO)(L"CalcMeasurement imgPt(%d,%d) out of boundary", image.x,
                                                          image.y);
        return false;
    }
    control->calcMeasurementTool(UPoint(image), 0.0f, 0.0f);
    return true;
}

bool CTouchPanelAutoTraceMmtBImg::LoadTestData(const std::wstring& path)
{
    // A file that cannot be loaded returns before the injection mode is touched.
    if (!m_testData.Load(path))
        return false;
    // Switched on before the first frame is injected, and off again by the next Show. The result
    // tells that the file was loaded, even if there is no display collection to inject into.
    CDisplayCollection::SetInjectMode(true);
    if (m_params && m_params->displayCollection)
        m_params->displayCollection->InjectImage(m_testData.GetFrame(0), m_testData.GetWidth(), m_testData.GetHeight());
    return true;
}

void CTouchPanelAutoTraceMmtBImg::ZoomIn()
{
    m_zoomView.ZoomIn();
    Redraw();
}

void CTouchPanelAutoTraceMmtBImg::ZoomOut()
{
    m_zoomView.ZoomOut();
    Redraw();
}

LRESULT CTouchPanelAutoTraceMmtBImg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These macros keep the sign: with the mouse captured, a pointer left of or above the window
    // has negative coordinates. For other messages the point means nothing and is not used.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    // The page's own message ends here, while the mouse messages go on to the base class after the
    // page has handled them.
    case kImageArrivedMessage: takePendingImage(); return 0;
    case WM_LBUTTONDOWN: onButtonDown(point); break;
    case WM_MOUSEMOVE: onMouseMove(point); break;
    case WM_LBUTTONUP: onButtonUp(point); break;
    default: break;
    }
    return CTouchPanel::WindowProc(message, wParam, lParam);
}
