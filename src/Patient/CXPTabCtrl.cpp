#include "Patient/CXPTabCtrl.h"

#include "Patient/PatientBitmaps.h"
#include "Patient/TabItemBits.h"
#include "platform/DynamicModules.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/ThemeApi.h"
#include "platform/gui/WindowClass.h"

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace {

// The operating system version as major << 16 | minor: visual styles came
// after 5.0.
constexpr int kXPTabSystemVersion = 0x60001;
constexpr int kXPTabTextMax = 127;
constexpr int kXPTabTextHeight = 20;
// Theme parts and states of the "TAB" class.
constexpr int kXPTabPartItem = 1;
constexpr int kXPTabPartPane = 9;
constexpr int kXPTabStateNormal = 1;
constexpr int kXPTabStateHot = 2;
constexpr int kXPTabStateSelected = 3;

// A context over an item's own picture.
class XPTabItemDC : public CDC {
public:
    explicit XPTabItemDC(QImage* image) { setTarget(image); }
};

// The theme module, loaded for one use and freed after it.
class XPTabTheme {
public:
    XPTabTheme() : m_module(LoadLibraryW(L"UxTheme.dll")) {}
    ~XPTabTheme()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    XPTabTheme(const XPTabTheme&) = delete;
    XPTabTheme& operator=(const XPTabTheme&) = delete;

    template <typename Fn>
    Fn* function(const char* name) const
    {
        return m_module ? reinterpret_cast<Fn*>(GetProcAddress(m_module, name)) : nullptr;
    }
    bool active() const
    {
        auto* isActive = function<IsThemeActiveFn>("IsThemeActive");
        return isActive && isActive();
    }
    HRESULT drawBackground(HWND window, CDC& dc, int part, int state, const RECT& rect) const
    {
        auto* open = function<OpenThemeDataFn>("OpenThemeData");
        auto* draw = function<DrawThemeBackgroundFn>("DrawThemeBackground");
        auto* close = function<CloseThemeDataFn>("CloseThemeData");
        if (!open || !draw)
            return E_FAIL;
        HTHEME theme = open(window, L"TAB");
        if (!theme)
            return E_FAIL;
        const HRESULT result = draw(theme, dc.GetSafeHdc(), part, state, &rect, nullptr);
        if (close)
            close(theme);
        return result;
    }

private:
    HMODULE m_module;
};

} // namespace

int CXPTabCtrl::OrientationOf(DWORD style)
{
    if (style & TCS_VERTICAL)
        return (style & TCS_RIGHT) ? kRight : kLeft;
    return (style & TCS_BOTTOM) ? kBottom : kTop;
}

bool CXPTabCtrl::VisualStylesAvailable()
{
    return kXPTabSystemVersion > 0x50000 && XPTabTheme().active();
}

void CXPTabCtrl::InitImageList(unsigned bitmapId)
{
    if (!GetSafeHwnd() || m_images.GetImageCount() > 0)
        return;
    m_images.Create(16, 16, 0, 1, 1);
    AddMaskedBitmap(m_images, LoadPatientBitmap(static_cast<PatientBitmap>(bitmapId)), RGB(0, 128, 128));
    SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&m_images));
}

COLORREF CXPTabCtrl::parentBackground() const
{
    // A class background given as a system colour + 1, as classes name
    // theirs; else the dialog face.
    constexpr std::uintptr_t kXPTabLastSysColour = 30;
    WNDCLASSW parentClass;
    const CWnd* parent = GetParent();
    if (parent && GetClassInfoW(nullptr, parent->GetClassName().c_str(), &parentClass) &&
        parentClass.hbrBackground > 0 && parentClass.hbrBackground <= kXPTabLastSysColour + 1)
        return GetSysColor(static_cast<int>(parentClass.hbrBackground - 1));
    return GetSysColor(COLOR_BTNFACE);
}

int CXPTabCtrl::orientationFlags() const
{
    const bool farSide = m_orientation == kBottom || m_orientation == kRight;
    const bool vertical = m_orientation == kLeft || m_orientation == kRight;
    return (farSide ? kFarSide : 0) | (vertical ? kVertical : 0);
}

LRESULT CXPTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == OCM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == TCN_SELCHANGING)
            m_lastSelection = GetCurSel();
        // Neither keeps the parent from hearing of the change.
        if (header->code == TCN_SELCHANGING || header->code == TCN_SELCHANGE)
            return 0;
    }
    return CTabCtrl::WindowProc(message, wParam, lParam);
}

void CXPTabCtrl::OnPaint()
{
    if (!m_styled || !GetSafeHwnd() || !VisualStylesAvailable()) {
        CTabCtrl::OnPaint();
        return;
    }
    CPaintDC dc(this);
    paintStyled(dc);
}

void CXPTabCtrl::paintStyled(CDC& dc)
{
    m_orientation = OrientationOf(GetStyle());
    CRect client;
    GetClientRect(&client);
    CRect display = client;
    AdjustRect(false, &display);
    CRect page = client;
    switch (m_orientation) {
    case kTop: page.top = display.top - 2; break;
    case kBottom: page.bottom = display.bottom + 3; break;
    case kLeft: page.left = display.left - 1; break;
    default: page.right = display.right + 3; break;
    }
    drawItem(dc, -1, page, kBody | orientationFlags());
    if (GetItemCount() == 0)
        return;
    CRect first;
    GetItemRect(0, &first);
    CRect strip;
    switch (m_orientation) {
    case kTop: strip = CRect(page.left, first.top - 2, page.right, first.bottom); break;
    case kBottom: strip = CRect(page.left, first.top, page.right, first.bottom + 2); break;
    case kLeft: strip = CRect(first.left - 2, page.top, page.left, page.bottom); break;
    default: strip = CRect(first.left, page.top, first.right + 2, page.bottom); break;
    }
    // What the tabs leave of the strip shows the parent's class background.
    dc.FillSolidRect(strip, parentBackground());
    TCHITTESTINFO hit;
    const CPoint cursor = GetCursorClientPos();
    hit.pt = POINT{cursor.x, cursor.y};
    const int hot = HitTest(&hit);
    const int selected = GetCurSel();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (i == selected)
            continue;
        CRect tab;
        GetItemRect(i, &tab);
        if (m_orientation == kLeft)
            tab.right += 1;
        drawItem(dc, i, tab, (i == hot ? kHot : 0) | orientationFlags());
    }
    if (selected >= 0) {
        CRect tab;
        GetItemRect(selected, &tab);
        tab.InflateRect(2, 2);
        if (m_orientation == kTop)
            tab.bottom -= 1;
        drawItem(dc, selected, tab, kSelected | orientationFlags());
    }
}

void CXPTabCtrl::drawItem(CDC& dc, int index, const CRect& target, int flags)
{
    const bool vertical = (flags & kVertical) != 0;
    const bool body = (flags & kBody) != 0;
    const int w = vertical ? target.Height() : target.Width();
    const int h = vertical ? target.Width() : target.Height();
    if (w <= 0 || h <= 0)
        return;
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        XPTabItemDC itemDc(&picture);
        const int state = (flags & kSelected) ? kXPTabStateSelected : (flags & kHot) ? kXPTabStateHot : kXPTabStateNormal;
        const CRect area(0, 0, w, h + ((flags & kSelected) ? 1 : 0));
        XPTabTheme().drawBackground(GetSafeHwnd(), itemDc, body ? kXPTabPartPane : kXPTabPartItem, body ? 0 : state,
                                    area);
    }
    const auto drawText = [&](QImage& image) {
        if (body)
            return;
        XPTabItemDC textDc(&image);
        drawTabText(textDc, index, CRect(0, 0, image.width(), image.height()), flags);
    };
    TabItemBits bits;
    switch (m_orientation) {
    case kTop:
        drawText(picture);
        bits = TabItemBitsFromImage(picture);
        break;
    case kBottom:
        bits = TabItemBitsFromImage(picture);
        MirrorTabItemBits(bits, body ? 3 : 0, body ? h - 4 : h);
        picture = TabItemBitsToImage(bits);
        drawText(picture);
        bits = TabItemBitsFromImage(picture);
        break;
    case kLeft:
        drawText(picture);
        bits = TransposeTabItemBits(TabItemBitsFromImage(picture), !body);
        break;
    default:
        bits = TabItemBitsFromImage(picture);
        MirrorTabItemBits(bits, body ? 2 : 0, body ? h - 4 : h);
        if (!body) {
            picture = TabItemBitsToImage(bits);
            drawText(picture);
            bits = TabItemBitsFromImage(picture);
        }
        bits = TransposeTabItemBits(bits, !body);
        break;
    }
    QImage result = TabItemBitsToImage(bits);
    XPTabItemDC source(&result);
    dc.BitBlt(target.left, target.top, result.width(), result.height(), &source, 0, 0, SRCCOPY);
}

std::wstring CXPTabCtrl::FittedText(int index)
{
    CRect tab;
    if (!GetItemRect(index, &tab))
        return {};
    const int orientation = OrientationOf(GetStyle());
    const bool vertical = orientation == kLeft || orientation == kRight;
    const int flags = (index == GetCurSel() ? kSelected : 0) |
                      (orientation == kBottom || orientation == kRight ? kFarSide : 0);
    const CRect area(0, 0, vertical ? tab.Height() : tab.Width(), vertical ? tab.Width() : tab.Height());
    QImage scratch(1, 1, QImage::Format_RGB32);
    XPTabItemDC dc(&scratch);
    dc.SelectObject(GetFont());
    const CRect box = textBox(area, flags, GetImageList() && GetItemImage(index) >= 0);
    return dc.EndEllipsis(GetItemText(index).substr(0, kXPTabTextMax), box.Width());
}

CRect CXPTabCtrl::textBox(const CRect& area, int flags, bool withIcon)
{
    const bool selected = (flags & kSelected) != 0;
    const bool farSide = (flags & kFarSide) != 0;
    CRect box = area;
    box.bottom += selected ? -1 : 2;
    box.left += farSide ? 3 : 6;
    box.top += selected ? (farSide ? 4 : 3) : (farSide ? 3 : 5);
    box.left += withIcon ? 19 : -2;
    box.right -= 3;
    return box;
}

void CXPTabCtrl::drawTabText(CDC& dc, int index, const CRect& area, int flags)
{
    wchar_t text[kXPTabTextMax + 1] = {};
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = kXPTabTextMax;
    if (!GetItem(index, &item))
        return;
    const bool selected = (flags & kSelected) != 0;
    const bool farSide = (flags & kFarSide) != 0;
    const bool withIcon = GetImageList() && item.iImage >= 0;
    const CRect box = textBox(area, flags, withIcon);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    if (withIcon) {
        const int iconLeft = box.left - 19;
        GetImageList()->Draw(&dc, item.iImage, CPoint(selected ? iconLeft + 2 : iconLeft,
                                                      selected ? box.top : box.top - 2));
    }
    if (text[0]) {
        CFont* oldFont = dc.SelectObject(GetFont());
        const std::wstring shown = dc.EndEllipsis(text, box.Width());
        CRect line(box.left, box.top, box.right, box.top + kXPTabTextHeight);
        line.OffsetRect(farSide ? -1 : 0, selected ? 1 : -1);
        dc.DrawText(shown, line, DT_CENTER | DT_SINGLELINE);
        dc.SelectObject(oldFont);
    }
    dc.SetBkMode(oldMode);
}
