/*
 * Pulls the image geometry from the variables into members and uses it to map rectangle handles to
 * screen points and pointer positions back to rectangles. The conversions read those members, so
 * UpdateZone has to run first. Both handle methods express the B image's vertical range in the
 * caller's samples, then split by input: direct pointing goes through pixel coordinates, the
 * trackball through a linear mapping between the lock rectangle and TrackballRange. The two apply
 * that mapping in opposite directions, so a change to one needs its counterpart in the other.
 */
#include "Zones/CZoneOnDisplay.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "commonui/CImgGeometry.h"
#include "commonui/MouseCapture.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

constexpr EVarAccess kOnDisplayReadWrite = static_cast<EVarAccess>(-1);
constexpr int kElementsWithoutProbe = 128;

// With low 10 and high 5 the value 7 becomes 5 and then 10. The order of min and max matters here,
// as std::clamp has no defined result for such a range.
int clampInto(int value, int low, int high)
{
    // A range turned inside out keeps its low end, as the near image edge.
    return std::max(low, std::min(value, high));
}

} // namespace

CZoneOnDisplay::CZoneOnDisplay(const ZoneInfo& info) : CZone(info)
{
}

void CZoneOnDisplay::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "B image rectangle", VARTYPE_RECTANGLE, ACCESS_READ);
    VariableUtility::AddAssignment(list, "HD Zoom On", VARTYPE_BOOLEAN, kOnDisplayReadWrite);
    VariableUtility::AddAssignment(list, "Color image rectangle", VARTYPE_RECTANGLE, kOnDisplayReadWrite);
    VariableUtility::AddAssignment(list, "Origin", VARTYPE_POINT, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Microns", VARTYPE_POINT, ACCESS_READ);
    VariableUtility::AddAssignment(list, "B Sampling freq", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Color Sampling freq", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "B deviation angle", VARTYPE_INTEGER, kOnDisplayReadWrite);
    VariableUtility::AddAssignment(list, "Color deviation angle", VARTYPE_INTEGER, kOnDisplayReadWrite);
    VariableUtility::AddAssignment(list, "B line density", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "B line density (Adjust)", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Color line density", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Probe extension angle", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Sound Velocity", VARTYPE_INTEGER, ACCESS_READ);
}

int CZoneOnDisplay::ElementCount()
{
    return m_probe ? m_probe->m_numberOfElements : kElementsWithoutProbe;
}

void CZoneOnDisplay::ConvertRectToLines(const CRect& rect, int lineDensity, CRect& lines)
{
    // The result is built in a separate object, so rect and lines may be the same rectangle.
    URect converted;
    sysutil::ConvertRect(URect(rect), lineDensity, ElementCount(), converted);
    lines = CRect(converted.left, converted.top, converted.right, converted.bottom);
}

bool CZoneOnDisplay::IsRectHandleAvailable(int handle)
{
    const int count = MouseCapture::GetInput() == eInputMouse ? 2 : 5;
    return handle >= 0 && handle < count;
}

void CZoneOnDisplay::UpdateZone(bool force)
{
    m_bImageRect = GetCRectVariable("B image rectangle", CRect());
    m_colorImageRect = GetCRectVariable("Color image rectangle", CRect());
    m_hdZoomOn = GetBoolVariable("HD Zoom On", false, false, nullptr);
    // Centring works on a copy and only the shift of its left edge is kept: an image at 40 that is
    // centred to 48 gives an offset of 8. With HD zoom off the offset stays 0.
    m_hdZoomOffset = 0;
    if (m_hdZoomOn) {
        CRect centred = m_bImageRect;
        CImgGeometry::CenterImageRect(centred, ElementCount());
        m_hdZoomOffset = centred.left - m_bImageRect.left;
    }
    m_origin = GetPointVariable("Origin", UPoint(0, 0));
    m_microns = GetPointVariable("Microns", UPoint(0, 0));
    m_bSamplingFreq = GetIntVariable("B Sampling freq", 5000000, 5000000, nullptr, nullptr);
    // The adjustment is added to the set density, so 128 with an adjustment of 64 gives 192 lines.
    m_bLineDensity = GetIntVariable("B line density (Adjust)", 0, 0, nullptr, nullptr) +
                     GetIntVariable("B line density", 0, 0, nullptr, nullptr);
    m_bDeviationAngle = GetIntVariable("B deviation angle", 0, 0, nullptr, nullptr);
    m_colorSamplingFreq = GetIntVariable("Color Sampling freq", 5000000, 5000000, nullptr, nullptr);
    m_colorLineDensity = GetIntVariable("Color line density", 0, 0, nullptr, nullptr);
    m_colorDeviationAngle = GetIntVariable("Color deviation angle", 0, 0, nullptr, nullptr);
    m_probeExtensionAngle = GetIntVariable("Probe extension angle", 0, 0, nullptr, nullptr);
    m_soundVelocity = GetIntVariable("Sound Velocity", 1540, 1540, nullptr, nullptr);
    // Both conversions need the densities read above. The base update follows last, when the
    // snapshot is complete.
    ConvertRectToLines(m_bImageRect, m_bLineDensity, m_bLinesRect);
    ConvertRectToLines(m_colorImageRect, m_colorLineDensity, m_colorLinesRect);
    CZone::UpdateZone(force);
}

bool CZoneOnDisplay::ImageSampleBounds(int samplingFrequency, int& topSample, int& bottomSample) const
{
    const double size = sysutil::GetSampleSize(samplingFrequency, m_soundVelocity);
    // The sample size is the divisor below, so a size of zero is refused as well as a frequency of
    // zero; the two outputs are then left alone.
    if (samplingFrequency == 0 || size == 0.0)
        return false;
    const double bSize = sysutil::GetSampleSize(m_bSamplingFreq, m_soundVelocity);
    // The B rectangle counts its rows in B samples. Scaling by the ratio of sample sizes keeps the
    // depth the same: if a B sample is half as long as the caller's, row 200 becomes sample 100.
    topSample = sysutil::round(m_bImageRect.top * bSize / size);
    bottomSample = sysutil::round(m_bImageRect.bottom * bSize / size);
    return true;
}

UPoint CZoneOnDisplay::PixelOf(int position, int sample, int samplingFrequency, int deviationAngle, int flip) const
{
    return sysutil::GetPixelCoordinates(position, sample, m_origin, m_microns, samplingFrequency, deviationAngle,
                                        m_probeExtensionAngle, m_probe, m_soundVelocity, m_hdZoomOffset,
                                        m_clientRect.Width(), m_clientRect.Height(), flip);
}

UPoint CZoneOnDisplay::PixelOfLine(int line, int sample, int samplingFrequency, int deviationAngle, int lineCount,
                                   int flip) const
{
    return sysutil::GetPixelCoordinatesLD(line, sample, m_origin, m_microns, samplingFrequency, deviationAngle,
                                          m_probeExtensionAngle, m_probe, m_soundVelocity, lineCount, 0,
                                          m_clientRect.Width(), m_clientRect.Height(), flip);
}

bool CZoneOnDisplay::UserModeImaging()
{
    return !m_systemvariables || m_systemvariables->IsUserModeImaging();
}

int CZoneOnDisplay::CurrentMode()
{
    return m_modevariables ? static_cast<int>(m_modevariables->GetModeID()) : 0;
}

// Goes by way of the screen, which both windows share. Without a zone window the point is taken as
// a screen point already, and without a main window the result stays in screen coordinates.
void CZoneOnDisplay::ClientToMain(POINT& point) const
{
    if (GetSafeHwnd())
        ClientToScreen(&point);
    CWnd* main = AfxGetMainWnd();
    if (main && main->GetSafeHwnd())
        main->ScreenToClient(&point);
}

void CZoneOnDisplay::MainToScreen(POINT& point)
{
    CWnd* main = AfxGetMainWnd();
    if (main && main->GetSafeHwnd())
        main->ClientToScreen(&point);
}

// For handle 0 the range holds the top-left point, so its far ends are drawn in by the rectangle's
// size: in an image from 0 to 128 a rectangle 40 wide may start between 0 and 88. For handle 1 it
// holds the bottom-right point and begins one minimum size away from the fixed top-left corner.
CRect CZoneOnDisplay::TrackballRange(int handle, const CRect& rect, int minWidth, int minHeight,
                                     int bottomSample) const
{
    CRect range = m_bImageRect;
    if (handle == 0) {
        range.right = m_bImageRect.right - rect.Width();
        range.bottom = bottomSample - rect.Height();
    } else if (handle == 1) {
        range.left = rect.left + minWidth;
        range.top = rect.top + minHeight;
        range.bottom = bottomSample;
    }
    return range;
}

bool CZoneOnDisplay::MoveRectHandle(int handle, int samplingFrequency, int deviationAngle, CPoint point,
                                    CRect& rect, int minWidth, int minHeight, int flip)
{
    int topSample = 0;
    int bottomSample = 0;
    if (!ImageSampleBounds(samplingFrequency, topSample, bottomSample))
        return false;
    const CRect& b = m_bImageRect;
    if (MouseCapture::GetInput() != eInputMouse) {
        const UPoint us = CImgGeometry::GetUSCoordinates(
            point.x, point.y, m_origin, m_microns, samplingFrequency, deviationAngle, m_probeExtensionAngle,
            m_bLineDensity, m_probe, m_soundVelocity, m_hdZoomOffset, m_clientRect.Width(), m_clientRect.Height(),
            flip);
        switch (handle) {
        case 0: {
            // The size is saved first, because the edges are overwritten one after the other
            // below.
            const int w = rect.Width();
            const int h = rect.Height();
            // The rectangle is centred on the pointer, cut at the far edges, then pushed back to
            // its full size. With an image from 0 to 128, a width of 40 and the pointer at 120,
            // left becomes 100, right is cut to 128 and left moves back to 88. A rectangle larger
            // than the image ends up filling it.
            rect.left = std::max<int>(b.left, us.x - w / 2);
            rect.top = std::max(topSample, us.y - h / 2);
            rect.right = std::min<int>(rect.left + w, b.right);
            rect.bottom = std::min(rect.top + h, bottomSample);
            rect.left = std::max<int>(b.left, rect.right - w);
            rect.top = std::max(topSample, rect.bottom - h);
            break;
        }
        // The corner cases move just the two edges that meet at the corner, so the opposite corner
        // stays where it is.
        case 1:
            rect.top = std::max(topSample, us.y);
            rect.left = std::max<int>(b.left, us.x);
            break;
        case 2:
            rect.top = std::max(topSample, us.y);
            rect.right = std::min<int>(us.x, b.right);
            break;
        case 3:
            rect.bottom = std::min(us.y, bottomSample);
            rect.left = std::max<int>(b.left, us.x);
            break;
        case 4:
            rect.bottom = std::min(us.y, bottomSample);
            rect.right = std::min<int>(us.x, b.right);
            break;
        default:
            break;
        }
        return true;
    }
    const CRect lock = MouseCapture::GetLockRect();
    const int W = lock.Width();
    const int H = lock.Height();
    // Both are divisors in the mapping below.
    if (W <= 0 || H <= 0)
        return false;
    // The lock rectangle is measured in the main window's coordinates, so the point has to be
    // brought there before the two are compared.
    POINT at = point;
    ClientToMain(at);
    int dx = clampInto(at.x, lock.left, lock.right) - lock.left;
    int dy = clampInto(at.y, lock.top, lock.bottom) - lock.top;
    // A mirrored image reverses the direction of travel: in a lock rectangle 800 wide an offset of
    // 200 becomes 600.
    if (flip & 1)
        dx = W - dx;
    if (flip & 2)
        dy = H - dy;
    const CRect range = TrackballRange(handle, rect, minWidth, minHeight, bottomSample);
    // The offset within the lock rectangle is scaled to the range: 200 of 800 in a range from 0 to
    // 88 gives 22. The clamp also settles a range turned inside out, as when the rectangle is
    // wider than the image.
    const int x = clampInto(range.left + sysutil::RoundDivide(range.Width() * dx, W), range.left, range.right);
    const int y = clampInto(range.top + sysutil::RoundDivide(range.Height() * dy, H), range.top, range.bottom);
    // Moving shifts all four edges and keeps the size; resizing sets the far corner, whose range
    // already starts at the minimum size.
    if (handle == 0) {
        rect.OffsetRect(x - rect.left, y - rect.top);
    } else if (handle == 1) {
        rect.right = x;
        rect.bottom = y;
    }
    return true;
}

bool CZoneOnDisplay::GetRectHandlePoint(int handle, const CRect& rect, int samplingFrequency, int deviationAngle,
                                        CPoint& point, int minWidth, int minHeight, int flip)
{
    int topSample = 0;
    int bottomSample = 0;
    if (!ImageSampleBounds(samplingFrequency, topSample, bottomSample))
        return false;
    if (MouseCapture::GetInput() != eInputMouse) {
        POINT us{0, 0};
        switch (handle) {
        case 0:
            us = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            break;
        case 1:
            us = POINT{rect.left, rect.top};
            break;
        case 2:
            us = POINT{rect.right, rect.top};
            break;
        case 3:
            us = POINT{rect.left, rect.bottom};
            break;
        case 4:
            us = POINT{rect.right, rect.bottom};
            break;
        default:
            break;
        }
        // The flips are applied within the pixel conversion, so the direct branch needs no
        // mirroring of its own.
        const UPoint pixel = PixelOf(us.x, us.y, samplingFrequency, deviationAngle, flip);
        POINT at{pixel.x, pixel.y};
        if (GetSafeHwnd())
            ClientToScreen(&at);
        point = CPoint(at.x, at.y);
        return true;
    }
    POINT us{0, 0};
    if (handle == 0)
        us = POINT{rect.left, rect.top};
    else if (handle == 1)
        us = POINT{rect.right, rect.bottom};
    const CRect range = TrackballRange(handle, rect, minWidth, minHeight, bottomSample);
    // Here the range is the divisor. A rectangle as wide as the image leaves a range of width 0;
    // the 1 avoids the division by zero, and the handle then sits at the start of the lock
    // rectangle before any flip.
    const int width = std::max(1, range.Width());
    const int height = std::max(1, range.Height());
    const CRect lock = MouseCapture::GetLockRect();
    const int W = lock.Width();
    const int H = lock.Height();
    // The rectangle may lie outside the range, for instance when it is smaller than the minimum
    // size, so its point is clamped before scaling.
    const int x = clampInto(us.x, range.left, range.right);
    const int y = clampInto(us.y, range.top, range.bottom);
    // Undoes the scaling of MoveRectHandle: 22 in a range from 0 to 88 goes back to 200 of 800.
    // Mirroring follows the scaling here and precedes it there.
    int px = sysutil::RoundDivide(W * (x - range.left), width);
    int py = sysutil::RoundDivide(H * (y - range.top), height);
    if (flip & 1)
        px = W - px;
    if (flip & 2)
        py = H - py;
    POINT at{clampInto(lock.left + px, lock.left, lock.right), clampInto(lock.top + py, lock.top, lock.bottom)};
    MainToScreen(at);
    point = CPoint(at.x, at.y);
    return true;
}

CRect CZoneOnDisplay::ScreenZoneRect() const
{
    CRect rect = m_clientRect;
    // Without a window the origin stays at zero and the rectangle is returned in the zone's own
    // coordinates.
    POINT origin{0, 0};
    if (GetSafeHwnd())
        ClientToScreen(&origin);
    rect.OffsetRect(origin.x, origin.y);
    return rect;
}
