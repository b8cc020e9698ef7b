/*
 * Compares the mean image value in two caliper rectangles, counting only pixels the mask marks.
 * Trigger places calipers 0 to 3 in order, the first pair spanning one rectangle and the second
 * pair the other. CalcValue updates the rectangles as calipers arrive and publishes a ratio once
 * there are four. Image and mask are fetched anew at each calculation, and FillActionList fetches
 * them again to save both in one picture.
 */
#include "Measurements/CStrainRatio.h"

#include "Measurements/TestCaseSnapshot.h"
#include "commonui/ImageFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/FileName.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GdiplusBitmap.h"
#include "vectormath/CVectormath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

CStrainRatio::CStrainRatio()
{
    m_rectRenderer[0].SetGeometry(&m_rect1);
    m_rectRenderer[1].SetGeometry(&m_rect2);
    for (CRectRenderer& renderer : m_rectRenderer)
        renderer.CreatePens(RGB(255, 255, 0), m_color, RGB(0, 255, 0));
}

void CStrainRatio::Move(const UPoint& point)
{
    if (!GetZoneHandle() || !CWnd::FromHandle(GetZoneHandle()))
        return;
    MovePlacingFirstCaliper(point);
}

// A new caliper gets the old count as its index, so locking count selects it. With all four placed
// and one locked, triggers cycle the lock: 3 goes to (3 + 1) % 4 = 0. When none is locked, the
// nearest is picked up before another can be added.
void CStrainRatio::Trigger()
{
    const unsigned count = GetCaliperCount();
    if (GetCalMoving() == -1 && count >= 1) {
        LockToNearestCaliper();
    } else if (count == 0) {
        AddCaliper(GetCurrentPt());
    } else if (count < 4) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(count);
    } else {
        LockToCaliper(static_cast<unsigned>((GetCalMoving() + 1) % 4));
    }
    CMeasurement::Trigger();
}

void CStrainRatio::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"SR", CValue::UNIT_RATIO, true);
}

void CStrainRatio::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(DISPLAY_ELASTO);
    displays.insert(DISPLAY_ELASTO_OVERLAYED);
}

// The mask must have the image's size and row layout, since one index serves both. The corners may
// come in any order. The 32-bit sum holds 16,843,009 pixels of value 255 before it can wrap.
CStrainRatio::MaskedSum CStrainRatio::SumInside(const ElastoData& image, const std::uint8_t* mask, const UPoint& a,
                                                const UPoint& b)
{
    MaskedSum result;
    if (!image.data || !mask || image.width <= 0 || image.height <= 0)
        return result;
    // Only the part of the rectangle that lies on the image is read.
    const int left = std::max(std::min(a.x, b.x), 0);
    // On an image 100 pixels wide, corners at x 90 and 120 read columns 90 to 99. A rectangle
    // wholly off the image leaves left above right or top above bottom, so the loops do not run
    // and the count stays 0.
    const int right = std::min(std::max(a.x, b.x), image.width - 1);
    const int top = std::max(std::min(a.y, b.y), 0);
    const int bottom = std::min(std::max(a.y, b.y), image.height - 1);
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
        for (int x = left; x <= right; ++x) {
            if (mask[row + x] != 0) {
                result.sum += image.data[row + x];
                ++result.count;
            }
        }
    }
    return result;
}

void CStrainRatio::CalcValue()
{
    const unsigned count = GetCaliperCount();
    // A lone corner collapses its rectangle to a point, replacing whatever corners it held before.
    if (count == 1)
        m_rect1.SetCorners(GetCaliperPt(0), GetCaliperPt(0));
    if (count == 3)
        m_rect2.SetCorners(GetCaliperPt(2), GetCaliperPt(2));
    if (count >= 2) {
        m_rect1.SetCorners(GetCaliperPt(0), GetCaliperPt(1));
        m_rect1.Calculate();
    }
    if (count < 4)
        return;
    m_rect2.SetCorners(GetCaliperPt(2), GetCaliperPt(3));
    m_rect2.Calculate();

    const std::uint8_t* mask = GetCurrentMask();
    const ElastoData image = GetCurrentData();
    // Stays 0, and is published as such, when a rectangle has no masked pixel or the first mean is
    // 0, which avoids a division by zero. Otherwise, sums of 600 and 900 over 10 pixels each give
    // means of 60 and 90 and a ratio of 1.5.
    float ratio = 0;
    const MaskedSum first = SumInside(image, mask, m_rect1.m_first, m_rect1.m_second);
    const MaskedSum second = SumInside(image, mask, m_rect2.m_first, m_rect2.m_second);
    if (first.count != 0 && second.count != 0) {
        const float mean1 = static_cast<float>(first.sum) / static_cast<float>(first.count);
        if (mean1 != 0)
            ratio = static_cast<float>(second.sum) / static_cast<float>(second.count) / mean1;
    }
    SetMeasurement(L"SR", CValue(static_cast<double>(ratio), CValue::UNIT_RATIO));
}

void CStrainRatio::Draw(CDC* dc, bool erase)
{
    // Both rectangles take the same pen, whichever one's caliper is moving.
    const int state = GetCalMoving() != -1 ? 1 : 0;
    if (GetCaliperCount() >= 2) {
        m_rectRenderer[0].SelectPen(state);
        m_rectRenderer[0].Draw(dc, erase);
    }
    if (GetCaliperCount() >= 4) {
        m_rectRenderer[1].SelectPen(state);
        m_rectRenderer[1].Draw(dc, erase);
    }
    CMeasurement::Draw(dc, erase);
}

void CStrainRatio::FillActionList(const kvzXMLNode& element) const
{
    const std::uint8_t* mask = GetCurrentMask();
    const ElastoData image = GetCurrentData();
    if (!m_generateTestCases || !element.isValid() || !mask || !image.data || image.width <= 0 || image.height <= 0
        || !IsComplete())
        return;
    const std::wstring folder = TestCaseSnapshot::Folder();
    std::error_code error;
    // The error_code overload reports a failure without throwing.
    std::filesystem::create_directories(platform::toPath(folder), error);
    const std::wstring name = TestCaseSnapshot::NextFreeName(folder, L"Elasto Data %02d.png");

    // Red and green carry the image, blue the mask.
    Gdiplus::Bitmap bitmap(image.width, image.height, Gdiplus::PixelFormat32bppARGB);
    QImage& pixels = bitmap.image();
    for (int y = 0; y < image.height; ++y) {
        // Image and mask rows lie exactly width bytes apart, while the bitmap has its own row
        // length, so each row is converted separately.
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
        CVectormath::RGBToColour(pixels.scanLine(y), image.data + row, image.data + row, mask + row, image.width, 255);
    }
    const Gdiplus::CLSID png = GetCompression(CT_PNG);
    bitmap.Save(platform::fromPath(platform::toPath(folder) / platform::toPath(name)), &png);

    kvzXMLNode node = element;
    // Only the file name is stored, not its folder. The element is const, so the attribute is set
    // through a copy of the node.
    node.setAttribute(L"elastoData", name.c_str());
    CMeasurement::FillActionList(element);
}
