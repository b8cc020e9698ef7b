#include "Zones/CZoneMultiGate.h"

#include "foundation/CriticalSectionLock.h"
#include "imgchain/ColorMap.h"
#include "imgchain/MapCollection.h"
#include "imgchain/mapCollections.h"
#include "platform/Window.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusMatrix.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr double kMultiGatePi = 3.14159265358979323846;
// Images larger than this are not a multi-gate strip.
constexpr long long kMultiGateMaxPixels = 16LL * 1024 * 1024;

// A COLORREF (0x00BBGGRR) as an opaque 0xAARRGGBB pixel.
std::uint32_t multiGatePixel(COLORREF colour)
{
    const std::uint32_t c = static_cast<std::uint32_t>(colour);
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

} // namespace

CZoneMultiGate::CZoneMultiGate(const ZoneInfo& info)
    : CZoneOnDisplay(info), MultiGateHandler(MultiGateHandler::DeferRegistration{})
{
    for (int v = 0; v < 256; ++v)
        m_palette[v] = RGB(v, v, v);
}

CZoneMultiGate::~CZoneMultiGate()
{
    // First thing: no image reaches a zone that is going away.
    Unregister();
}

void CZoneMultiGate::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    for (const char* id : {"Line position", "Line angle", "SV Start", "SV Size", "Image Flip", "Baseline", "Width Ratio",
                           "Map"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

int CZoneMultiGate::OnCreate()
{
    const int result = CZoneOnDisplay::OnCreate();
    if (result != -1) {
        {
            CriticalSectionLock lock(m_imageLock);
            m_imageWindow = GetSafeHwnd();
        }
        // The receiver from now on: whole, and with a window to show images in.
        Register();
    }
    return result;
}

LRESULT CZoneMultiGate::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kImageMessage) {
        Invalidate();
        return 0;
    }
    if (message == WM_DESTROY) {
        Unregister();
        CriticalSectionLock lock(m_imageLock);
        m_imageWindow = nullptr;
    }
    return CZoneOnDisplay::WindowProc(message, wParam, lParam);
}

void CZoneMultiGate::OnImage(const unsigned char* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMultiGateMaxPixels)
        return;
    CriticalSectionLock lock(m_imageLock);
    if (!m_imageWindow)
        return;
    const unsigned bytes = static_cast<unsigned>(width) * static_cast<unsigned>(height) * 4u;
    if (m_image.GetSize() != bytes && !m_image.Alloc(bytes, 0)) {
        m_imageWidth = m_imageHeight = 0;
        return;
    }
    m_imageWidth = width;
    m_imageHeight = height;
    auto* pixels = reinterpret_cast<std::uint32_t*>(m_image.Ptr());
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = multiGatePixel(m_palette[data[i]]);
    platform::postMessage(m_imageWindow, kImageMessage, 0, 0);
}

COLORREF CZoneMultiGate::GetPaletteEntry(int value) const
{
    CriticalSectionLock lock(m_imageLock);
    return m_palette[static_cast<std::size_t>(std::clamp(value, 0, 255))];
}

void CZoneMultiGate::LoadPalette(int mapId)
{
    const ColorMap* map = mapCollections::m_velocityMaps.map(mapId);
    if (!map || map->width() <= 0)
        return;
    CriticalSectionLock lock(m_imageLock);
    const int rows = std::min(256, map->height());
    for (int i = 0; i < rows; ++i) {
        const std::uint32_t xrgb = map->data()[static_cast<std::size_t>(i) * map->width()];
        m_palette[static_cast<std::size_t>(i)] = RGB((xrgb >> 16) & 0xFF, (xrgb >> 8) & 0xFF, xrgb & 0xFF);
    }
}

void CZoneMultiGate::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    m_flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    m_lineAngle = GetIntVariable("Line angle", 0, 0, nullptr, nullptr);
    m_linePosition = GetIntVariable("Line position", 0, 0, nullptr, nullptr);
    m_svStart = GetIntVariable("SV Start", 0, 0, nullptr, nullptr);
    m_svSize = GetIntVariable("SV Size", 0, 0, nullptr, nullptr);
    double sample = sysutil::GetSampleSize(m_bSamplingFreq, m_soundVelocity);
    if (sample <= 0.0)
        sample = 1.0;
    m_gateStart = static_cast<int>(m_svStart / sample);
    m_gateSamples = static_cast<int>(m_svSize / sample);
    m_baseline = GetIntVariable("Baseline", 0, 0, nullptr, nullptr);
    m_widthRatio = GetIntVariable("Width Ratio", 0, 0, nullptr, nullptr);
    const int mapId = GetIntVariable("Map", 2, 2, nullptr, nullptr);
    if (mapId != m_mapId) {
        m_mapId = mapId;
        LoadPalette(mapId);
    }
}

void CZoneMultiGate::DrawStrip(CDC* dc, bool mask)
{
    if (!m_activationMatch)
        return;
    CriticalSectionLock lock(m_imageLock);
    if (m_imageWidth <= 0 || m_imageHeight <= 0 || !m_image.Ptr())
        return;
    const int angle = m_bDeviationAngle + m_lineAngle;
    const UPoint p0 = PixelOf(m_linePosition, m_gateStart, m_bSamplingFreq, angle, m_flip);
    const UPoint p1 = PixelOf(m_linePosition, m_gateStart + m_gateSamples, m_bSamplingFreq, angle, m_flip);
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const int height = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    int width = 0;
    int left = 0;
    if (m_widthRatio != 0) {
        width = m_widthRatio * m_imageWidth;
        if (m_probe && m_bLineDensity > 0 && m_microns.x > 0)
            width = static_cast<int>(static_cast<long long>(width) * m_probe->m_numberOfElements / m_bLineDensity *
                                     m_probe->m_pitch / m_microns.x);
    } else {
        width = m_clientRect.Width() * 300 / 1000;
        left = m_clientRect.Width() * 300 / -2000;
    }
    Gdiplus::Matrix transform;
    transform.Translate(static_cast<float>(p0.x), static_cast<float>(p0.y));
    transform.Rotate(static_cast<float>(-std::atan2(dx, dy) * 180.0 / kMultiGatePi));
    transform.Translate(static_cast<float>(-m_baseline * width / m_imageWidth), 0.0f);
    // The mask takes the strip's whole rectangle: every image pixel is opaque.
    QImage pixels(m_image.Ptr(), m_imageWidth, m_imageHeight, m_imageWidth * 4,
                  mask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (mask) {
        pixels = pixels.copy();
        pixels.fill(qRgba(0, 0, 0, 255));
    }
    const Gdiplus::Bitmap bitmap(pixels);
    Gdiplus::Graphics graphics(dc);
    graphics.SetTransform(&transform);
    graphics.DrawImage(&bitmap, Gdiplus::Rect(left, 0, width, height), 0, 0, m_imageWidth, m_imageHeight,
                       Gdiplus::UnitPixel);
}

void CZoneMultiGate::Draw(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(0, 0, 0));
    DrawStrip(dc, false);
}

void CZoneMultiGate::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawStrip(dc, true);
}
