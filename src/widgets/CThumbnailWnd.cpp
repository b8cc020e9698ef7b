#include "widgets/CThumbnailWnd.h"

#include "commonui/ImageFile.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CRgn.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/OffscreenDC.h"
#include "widgets/CImageCollection.h"
#include "widgets/CThumbNailer.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::uintptr_t kAutoScrollTimer = 1;
constexpr unsigned kAutoScrollPeriod = 250;
// The check box's square, from a slot's top right corner.
constexpr int kStripCheckInset = 5;
constexpr int kStripCheckSide = 20;
constexpr Gdiplus::ARGB kStripFrameSelected = 0xFFA00000;
constexpr Gdiplus::ARGB kStripFrameGrey = 0xFF8C8C8C;
constexpr COLORREF kStripNumberColour = RGB(150, 150, 150);

int stripPictureWidth(const std::unique_ptr<Gdiplus::Bitmap>& picture)
{
    return picture ? static_cast<int>(picture->GetWidth()) : 0;
}

int stripPictureHeight(const std::unique_ptr<Gdiplus::Bitmap>& picture)
{
    return picture ? static_cast<int>(picture->GetHeight()) : 0;
}

// The whole picture scaled into the rectangle.
void drawStripPicture(CDC* dc, const Gdiplus::Bitmap* picture, int x, int y, int width, int height)
{
    if (!picture)
        return;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(picture, Gdiplus::Rect{x, y, width, height}, 0, 0, static_cast<int>(picture->GetWidth()),
                       static_cast<int>(picture->GetHeight()), Gdiplus::UnitPixel);
}

void drawStripPictureAtOwnSize(CDC* dc, const std::unique_ptr<Gdiplus::Bitmap>& picture, int x, int y)
{
    drawStripPicture(dc, picture.get(), x, y, stripPictureWidth(picture), stripPictureHeight(picture));
}

void addToStripRegion(CRgn& region, const CRgn& part)
{
    region.CombineRgn(&region, &part, RGN_OR);
}

} // namespace

CThumbnailWnd::CThumbnailWnd() = default;

CThumbnailWnd::~CThumbnailWnd()
{
    // While this class's handlers are still there to hear WM_DESTROY.
    DestroyWindow();
    m_connection.disconnect();
    m_rangeFunction = nullptr;
}

void CThumbnailWnd::setImageCollection(CImageCollection* collection)
{
    m_collection = collection;
    if (!collection)
        return;
    m_connection = collection->Register([this](int index) { thumbnailUpdated(index); });
    m_rangeFunction = collection->GetRangeFunction(this);
    if (m_rangeFunction)
        m_rangeFunction(m_firstVisible, m_firstVisible + m_visibleCount);
}

int CThumbnailWnd::ItemCount() const
{
    // A strip without a collection shows nothing rather than failing.
    return m_collection ? m_collection->GetCount() : 0;
}

void CThumbnailWnd::Refresh()
{
    m_firstVisible = 0;
    UpdateVisibleRegion();
    Invalidate();
}

bool CThumbnailWnd::Scroll(bool forward)
{
    if (forward) {
        if (m_firstVisible + m_visibleCount >= ItemCount())
            return false;
        ++m_firstVisible;
    } else {
        if (m_firstVisible < 1)
            return false;
        --m_firstVisible;
    }
    UpdateVisibleRegion();
    Invalidate();
    return true;
}

int CThumbnailWnd::ScrollToSelection()
{
    if (!m_collection)
        return 0;
    const int selected = m_collection->m_selected;
    if (selected >= m_firstVisible && selected <= m_firstVisible + m_visibleCount - 1)
        return 0;
    // No current item (a negative index) brings the strip back to the start.
    m_firstVisible = std::clamp(selected, 0, ItemCount());
    UpdateVisibleRegion();
    Invalidate();
    return 1;
}

int CThumbnailWnd::GetImageIndex(CPoint point, int& part)
{
    part = 0;
    for (int slot = 0; slot < m_visibleCount; ++slot) {
        const int x = SlotLeft(slot);
        if (point.x < x || point.x >= x + m_width || point.y < 0 || point.y >= m_height)
            continue;
        const int checkLeft = x + m_width - kStripCheckSide - kStripCheckInset;
        if (point.x >= checkLeft && point.x < checkLeft + kStripCheckSide && point.y >= kStripCheckInset &&
            point.y < kStripCheckInset + kStripCheckSide)
            part = 1;
        const int index = m_firstVisible + slot;
        return index < ItemCount() ? index : -1;
    }
    return -1;
}

void CThumbnailWnd::CalculateImageDimentions()
{
    CRect client;
    GetClientRect(&client);
    m_height = client.Height() - 2;
    while (m_height % 3 != 0)
        --m_height;
    m_width = 4 * m_height / 3;
    const int room = client.Width() - stripPictureWidth(m_rightArrow) - stripPictureWidth(m_leftArrow);
    m_visibleCount = std::max(room / (m_width + 1), 0);
    m_leftMargin = (client.Width() - m_visibleCount * (m_width + 1)) / 2;
}

bool CThumbnailWnd::DrawLeftArrow()
{
    return ItemCount() > m_visibleCount && m_firstVisible > 0;
}

bool CThumbnailWnd::DrawRightArrow()
{
    return ItemCount() > m_visibleCount && m_firstVisible + m_visibleCount < ItemCount();
}

CRect CThumbnailWnd::GetLeftRect()
{
    const int height = stripPictureHeight(m_leftArrow);
    const int top = (m_height - height) / 2;
    return CRect(0, top, stripPictureWidth(m_leftArrow), top + height);
}

CRect CThumbnailWnd::GetRightRect()
{
    CRect client;
    GetClientRect(&client);
    const int height = stripPictureHeight(m_rightArrow);
    const int top = (m_height - height) / 2;
    return CRect(client.right - stripPictureWidth(m_rightArrow), top, client.right, top + height);
}

void CThumbnailWnd::UpdateVisibleRegion()
{
    if (m_rangeFunction)
        m_rangeFunction(m_firstVisible, m_firstVisible + m_visibleCount);
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    if (DrawLeftArrow()) {
        const CRect r = GetLeftRect();
        const POINT triangle[] = {{r.left, (r.top + r.bottom) / 2}, {r.right - 1, r.top}, {r.right - 1, r.bottom}};
        CRgn arrow;
        arrow.CreatePolygonRgn(triangle, 3);
        addToStripRegion(region, arrow);
    }
    if (DrawRightArrow()) {
        const CRect r = GetRightRect();
        const POINT triangle[] = {{r.right, (r.top + r.bottom) / 2}, {r.left + 1, r.top}, {r.left + 1, r.bottom}};
        CRgn arrow;
        arrow.CreatePolygonRgn(triangle, 3);
        addToStripRegion(region, arrow);
    }
    for (int slot = 0; slot < m_visibleCount && m_firstVisible + slot < ItemCount(); ++slot) {
        const int x = SlotLeft(slot);
        CRgn frame;
        frame.CreateRectRgn(x, 0, x + m_width + 1, m_height + 1);
        addToStripRegion(region, frame);
    }
    SetWindowRgn(&region, true);
}

void CThumbnailWnd::thumbnailUpdated(int index)
{
    if (index < m_firstVisible || index >= m_firstVisible + m_visibleCount || !GetSafeHwnd())
        return;
    Invalidate();
}

int CThumbnailWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    m_movieIcon = LoadImageFromIconStore(L"misc/movie_icon.png");
    m_movieVcrIcon = LoadImageFromIconStore(L"misc/movie_icon_vcr.png");
    m_volumeIcon = LoadImageFromIconStore(L"misc/volume_icon.png");
    m_rawIcon = LoadImageFromIconStore(L"misc/raw_icon.png");
    m_leftArrow = LoadImageFromIconStore(L"misc/btnleft-small.bmp");
    m_rightArrow = LoadImageFromIconStore(L"misc/btnright-small.bmp");
    m_checkOn = LoadImageFromIconStore(L"misc/check_on.bmp");
    m_checkOff = LoadImageFromIconStore(L"misc/check_off.bmp");
    m_storeSuccess = LoadImageFromIconStore(L"status/dicom_store_success.png");
    m_storeFailed = LoadImageFromIconStore(L"status/dicom_store_failed.png");
    m_storeMixed = LoadImageFromIconStore(L"status/dicom_store_mixed.png");
    CalculateImageDimentions();
    SetTimer(kAutoScrollTimer, kAutoScrollPeriod);
    return 0;
}

void CThumbnailWnd::OnDestroy()
{
    CWnd::OnDestroy();
    KillTimer(kAutoScrollTimer);
}

void CThumbnailWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Drawn off screen and shown at once, so that a repaint after each new
    // thumbnail does not flicker.
    OffscreenDC memory(&dc, client.Width(), client.Height());
    memory.FillSolidRect(client, RGB(0, 0, 0));
    DrawImages(&memory);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
}

void CThumbnailWnd::DrawImages(CDC* dc)
{
    if (DrawLeftArrow()) {
        const CRect r = GetLeftRect();
        drawStripPicture(dc, m_leftArrow.get(), r.left, r.top, r.Width(), r.Height());
    }
    if (DrawRightArrow()) {
        const CRect r = GetRightRect();
        drawStripPicture(dc, m_rightArrow.get(), r.left, r.top, r.Width(), r.Height());
    }
    for (int slot = 0; slot < m_visibleCount && m_firstVisible + slot < ItemCount(); ++slot)
        DrawSlot(dc, slot, m_firstVisible + slot);
}

void CThumbnailWnd::DrawSlot(CDC* dc, int slot, int index)
{
    const int x = SlotLeft(slot);
    if (Gdiplus::Bitmap* picture = m_collection->GetBitmap(index)) {
        const CSize size(static_cast<int>(picture->GetWidth()), static_cast<int>(picture->GetHeight()));
        const CSize fitted = utilsOrvena::fitWithAspectRatio(size, CSize(m_width, m_height));
        drawStripPicture(dc, picture, x + (m_width - fitted.cx) / 2, (m_height - fitted.cy) / 2, fitted.cx, fitted.cy);
    } else {
        dc->TextOut(x + 2, 2, GetStr("zones.thumbnail.loading").str());
    }

    const CString extension = CThumbNailer::GetExtension(m_collection->GetPath(index));
    const std::unique_ptr<Gdiplus::Bitmap>* icon = nullptr;
    if (extension == L"avi")
        icon = &m_movieIcon;
    else if (extension == L"mpg" || extension == L"mkv")
        icon = &m_movieVcrIcon;
    else if (extension == L"vol")
        icon = &m_volumeIcon;
    else if (extension == L"raw")
        icon = &m_rawIcon;
    if (icon)
        drawStripPictureAtOwnSize(dc, *icon, x + m_width - stripPictureWidth(*icon) + 1, m_height - stripPictureHeight(*icon) - 1);

    DrawItemNumber(dc, x, index);

    const int checkWidth = stripPictureWidth(m_checkOn);
    const int checkHeight = stripPictureHeight(m_checkOn);
    drawStripPicture(dc, (m_collection->GetImageCheck(index) ? m_checkOn : m_checkOff).get(),
                  x + m_width - checkWidth - kStripCheckInset, kStripCheckInset, checkWidth, checkHeight);

    const std::unique_ptr<Gdiplus::Bitmap>* mark = nullptr;
    switch (m_collection->GetDcmStoreStatus(index)) {
    case eDcmStrSuccess: mark = &m_storeSuccess; break;
    case eDcmStrFailed: mark = &m_storeFailed; break;
    case eDcmStrMixed: mark = &m_storeMixed; break;
    default: break;
    }
    if (mark) {
        const int markWidth = stripPictureWidth(m_storeSuccess);
        const int markHeight = stripPictureHeight(m_storeSuccess);
        drawStripPicture(dc, mark->get(), x + m_width - markWidth - kStripCheckInset, m_height - markHeight - kStripCheckInset,
                      markWidth, markHeight);
    }

    Gdiplus::Graphics graphics(dc);
    const Gdiplus::Pen pen(Gdiplus::Color(index == m_collection->m_selected ? kStripFrameSelected : kStripFrameGrey), 1.0f);
    graphics.DrawRectangle(&pen, static_cast<float>(x), 0.0f, static_cast<float>(m_width),
                           static_cast<float>(m_height));
}

void CThumbnailWnd::DrawItemNumber(CDC* dc, int x, int index)
{
    CFont font;
    font.CreatePointFont(70, L"Arial");
    // The loading texts keep the context's own font and colours.
    CFont* const previousFont = dc->SelectObject(&font);
    const COLORREF previousColour = dc->SetTextColor(kStripNumberColour);
    const COLORREF previousBackground = dc->SetBkColor(RGB(0, 0, 0));
    const int previousMode = dc->SetBkMode(OPAQUE);
    const std::wstring number = std::to_wstring(index + 1);
    dc->TextOut(x + 5, m_height - dc->GetTextExtent(number).cy, number);
    dc->SetBkMode(previousMode);
    dc->SetBkColor(previousBackground);
    dc->SetTextColor(previousColour);
    dc->SelectObject(previousFont);
}

BOOL CThumbnailWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    Scroll(delta > 0);
    return CWnd::OnMouseWheel(flags, delta, point);
}

LRESULT CThumbnailWnd::OnNcHitTest(CPoint point)
{
    SetFocus();
    return CWnd::OnNcHitTest(point);
}

void CThumbnailWnd::OnTimer(std::uintptr_t id)
{
    if (id != kAutoScrollTimer)
        return;
    const CPoint cursor = GetCursorClientPos();
    CRect client;
    GetClientRect(&client);
    CRect left = GetLeftRect();
    CRect right = GetRightRect();
    left.top = right.top = 0;
    left.bottom = right.bottom = client.Height();
    if (left.PtInRect(cursor))
        Scroll(false);
    else if (right.PtInRect(cursor))
        Scroll(true);
}
