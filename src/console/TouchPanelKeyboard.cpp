#include "console/TouchPanelKeyboard.h"

#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/ConsoleSounds.h"
#include "console/TouchOverlay.h"
#include "foundation/kvzXMLNode.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/KeyboardInput.h"
#include "sysutil/sysutil.h"
#include "widgets/FontRepository.h"
#include "widgets/StyleRepository.h"
#include "widgets/tButtonStyle.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <numeric>

namespace {

constexpr int kKeyboardPanelType = 3;
constexpr int kKeyboardWideRatio = 5;
constexpr UINT kKeyboardNoActivate = 3; // MA_NOACTIVATE
constexpr UINT kKeyboardWmMouseActivate = 0x0021;
constexpr unsigned kKeyboardVkShift = 0x10;
constexpr unsigned kKeyboardVkControl = 0x11;
constexpr unsigned kKeyboardVkMenu = 0x12;
const wchar_t* const kKeyboardUsLayout = L"00000000";
constexpr int kKeyboardUsEnglish = 1033;

const TouchPanelRegistration g_keyboardRegistration(kKeyboardPanelType, &MakeTouchPage<CTouchPanelKeyboard>);

namespace KbKeyCode = TouchKeyCode;

struct KeyboardSpecialKey {
    unsigned char code;
    const wchar_t* label;
    unsigned virtualKey;
};

constexpr KeyboardSpecialKey kKeyboardSpecialKeys[] = {
    {KbKeyCode::Tab, L"Tab", 0x09},         {KbKeyCode::Caps, L"Caps", platform::gui::kVkCapital},
    {KbKeyCode::Shift, L"Shift", kKeyboardVkShift}, {KbKeyCode::Ctrl, L"Ctrl", kKeyboardVkControl},
    {KbKeyCode::Backspace, L"Bksp", 0x08},  {KbKeyCode::Enter, L"Enter", 0x0D},
    {KbKeyCode::Alt, L"Alt", kKeyboardVkMenu},      {KbKeyCode::Windows, L"Wnd", platform::gui::kVkLeftWindows},
    {KbKeyCode::Left, L"", 0x25},           {KbKeyCode::Right, L"", 0x27},
    {KbKeyCode::Up, L"", 0x26},             {KbKeyCode::Down, L"", 0x28},
    {KbKeyCode::Esc, L"Esc", 0x1B},         {KbKeyCode::PageUp, L"PgUp", 0x21},
    {KbKeyCode::PageDown, L"PgDn", 0x22},   {KbKeyCode::Home, L"Home", 0x24},
    {KbKeyCode::End, L"End", 0x23},         {KbKeyCode::PrintScreen, L"Prt", platform::gui::kVkSnapshot},
    {KbKeyCode::Insert, L"Ins", 0x2D},      {KbKeyCode::Delete, L"Del", 0x2E},
};

const KeyboardSpecialKey* keyboardSpecialKey(unsigned char code)
{
    for (const KeyboardSpecialKey& key : kKeyboardSpecialKeys)
        if (key.code == code)
            return &key;
    return nullptr;
}

bool isKeyboardFunctionKey(const TouchKeyboardKey& key, unsigned char last)
{
    return !key.isCharacter() && key.second >= KbKeyCode::F1 && key.second <= last;
}

bool isKeyboardModifier(unsigned char code)
{
    return code == KbKeyCode::Shift || code == KbKeyCode::Ctrl || code == KbKeyCode::Alt;
}

COLORREF keyboardColorRef(std::uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

bool keyLabelsEqualIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// The layout the character keys follow: the profile's, when it names
// another language than US English.
std::wstring keyboardLocalLayout()
{
    const std::wstring id = sysutil::GetProfileStringW(L"System", L"KeyboardLanguage", kKeyboardUsLayout);
    if (id == kKeyboardUsLayout || platform::gui::keyboardLanguage(id) == kKeyboardUsEnglish)
        return kKeyboardUsLayout;
    return id;
}

} // namespace

CTouchPanelKeyboard::CTouchPanelKeyboard() = default;

CTouchPanelKeyboard::~CTouchPanelKeyboard()
{
    // The window may go with the panel: the latched keys go with it.
    if (GetSafeHwnd())
        releaseLatched();
}

int CTouchPanelKeyboard::CreatePanel(const PanelInfo& info, CWnd* parent)
{
    if (!CTouchPanel::CreatePanel(info, parent))
        return 0;
    ModifyStyleEx(0, WS_EX_NOACTIVATE);
    if (QWidget* own = widget())
        own->setFocusPolicy(Qt::NoFocus);
    const int width = info.right - info.left;
    const int height = info.bottom - info.top;
    const double ratio = height == 0 ? 2.0 : static_cast<double>(width) / height;
    m_keys = ratio > kKeyboardWideRatio ? WideKeyboardLayout() : NarrowKeyboardLayout();
    m_rows = static_cast<int>(std::count_if(m_keys.begin(), m_keys.end(), [](const TouchKeyboardKey& k) {
        return k.isRowMarker();
    }));
    layOut();
    return 1;
}

void CTouchPanelKeyboard::layOut()
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    m_rowHeight = m_rows > 0 ? height / m_rows : 0;
    // The widest row that another row follows sets the key unit.
    int widest = 0;
    int sum = 0;
    for (const TouchKeyboardKey& key : m_keys) {
        if (key.isRowMarker()) {
            widest = std::max(widest, sum);
            sum = 0;
        } else {
            sum += std::abs(key.width);
        }
    }
    m_keyUnit = widest > 0 ? width * 10 / widest : 0;
    int x = 0;
    int y = -m_rowHeight;
    for (TouchKeyboardKey& key : m_keys) {
        if (key.isRowMarker()) {
            x = 0;
            y += m_rowHeight;
            continue;
        }
        const int right = key.width < 0 ? width : x + std::abs(key.width) * m_keyUnit / 10;
        key.rect = CRect(x, y, right, y + m_rowHeight);
        x = right;
    }
    const int first = wide() ? 6 : 1;
    m_functionKeyArea = CRect(first * m_keyUnit, 0, (first + 12) * m_keyUnit, m_rowHeight);
    buildArrows();
}

void CTouchPanelKeyboard::buildArrows()
{
    const float g = m_keyUnit / 6.0f;
    const float f = m_rowHeight / 6.0f;
    const std::vector<Gdiplus::PointF> left = {{-2 * g, 0}, {0, 2 * f},  {0, f},  {2 * g, f},
                                               {2 * g, -f}, {0, -f},     {0, -2 * f}, {-2 * g, 0}};
    const float angles[4] = {0, 90, -90, 180};
    for (std::size_t i = 0; i < m_arrows.size(); ++i) {
        const double radians = angles[i] * M_PI / 180.0;
        const float c = static_cast<float>(std::cos(radians));
        const float s = static_cast<float>(std::sin(radians));
        m_arrows[i].clear();
        for (const Gdiplus::PointF& p : left)
            m_arrows[i].push_back({p.X * c - p.Y * s, p.X * s + p.Y * c});
    }
}

void CTouchPanelKeyboard::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    const kvzXMLNode buttons = element.getChildByName(L"Buttons", false);
    StyleRepository& styles = StyleRepository::GetInstance();
    m_style = buttons.isValid() ? styles.GetStyle(buttons.getAttributeInt(L"style", 0)) : nullptr;
    if (!m_style)
        m_style = styles.GetStyle(m_props.defaultButtonStyle);
    m_font = m_style ? FontRepository::GetFont(m_style->font) : nullptr;
    const kvzXMLNode image = element.getChildByName(L"Source", false).getChildByName(L"Img", false);
    m_picture.clear();
    if (image.isValid()) {
        const CString path = utilsOrvena::GetProtocolFile(image.getAttribute(L"path", L"").c_str());
        std::error_code error;
        if (!path.IsEmpty() && std::filesystem::is_regular_file(path.str(), error))
            m_picture = path.str();
    }
}

void CTouchPanelKeyboard::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (!show)
        m_pressed = nullptr;
}

bool CTouchPanelKeyboard::inEditor()
{
    const CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    return overlay && overlay->InEditor();
}

bool CTouchPanelKeyboard::functionKeysShown() const
{
    return utilsOrvena::IsResearchModeActive() || utilsOrvena::DevMode || inEditor();
}

int CTouchPanelKeyboard::GetModifiers()
{
    using platform::gui::isKeyDown;
    return (isKeyDown(platform::gui::kVkCapital) ? kCapsFlag : 0) | (isKeyDown(kKeyboardVkShift) ? kShiftFlag : 0) |
           (isKeyDown(kKeyboardVkControl) ? kCtrlFlag : 0) | (isKeyDown(kKeyboardVkMenu) ? kAltFlag : 0);
}

LRESULT CTouchPanelKeyboard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case 0x0206: // WM_RBUTTONDBLCLK
        press(CPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        release();
        return 0;
    case WM_MOUSEWHEEL: return 0;
    case kKeyboardWmMouseActivate: return kKeyboardNoActivate;
    case WM_SIZE:
        if (!m_keys.empty()) {
            layOut();
            Invalidate();
        }
        break;
    case WM_DESTROY: releaseLatched(); break;
    default: break;
    }
    return CTouchPanel::WindowProc(message, wParam, lParam);
}

void CTouchPanelKeyboard::press(const CPoint& point)
{
    PlayTouchSound(kConsolePagePressClick, 0);
    m_pressed = nullptr;
    for (const TouchKeyboardKey& key : m_keys) {
        if (key.isRowMarker() || !key.rect.PtInRect(point))
            continue;
        sendKey(key);
        m_pressed = &key;
        break;
    }
    Invalidate();
}

void CTouchPanelKeyboard::release()
{
    PlayTouchSound(kConsolePageReleaseClick, 0);
    m_pressed = nullptr;
    Invalidate();
}

void CTouchPanelKeyboard::sendKey(const TouchKeyboardKey& key) const
{
    using namespace platform::gui;
    if (inEditor())
        return;
    if (!hasForegroundWindow() && utilsOrvena::m_hwndLastForeground)
        setForegroundWindow(utilsOrvena::m_hwndLastForeground);
    setKeyboardLayout(keyboardLocalLayout());
    if (key.isCharacter()) {
        const unsigned vk = usVirtualKey(static_cast<wchar_t>(key.normal));
        if (!vk)
            return;
        pressKey(vk);
        releaseKey(vk);
        // A latched modifier applies to one character.
        for (unsigned modifier : {kKeyboardVkShift, kKeyboardVkControl, kKeyboardVkMenu})
            if (isKeyDown(modifier))
                releaseKey(modifier);
        return;
    }
    if (key.second >= KbKeyCode::F1 && key.second <= KbKeyCode::F16) {
        if (key.second <= KbKeyCode::F12 && !utilsOrvena::IsResearchModeActive() && !utilsOrvena::DevMode)
            return;
        const unsigned vk = 0x70u + (key.second - KbKeyCode::F1);
        pressKey(vk);
        releaseKey(vk);
        return;
    }
    const KeyboardSpecialKey* special = keyboardSpecialKey(key.second);
    if (!special)
        return;
    // Shift, Ctrl and Alt latch: pressed once they stay down; pressed again
    // they go down and up.
    const bool latch = isKeyboardModifier(key.second) && !isKeyDown(special->virtualKey);
    pressKey(special->virtualKey);
    if (!latch)
        releaseKey(special->virtualKey);
}

void CTouchPanelKeyboard::releaseLatched() const
{
    using namespace platform::gui;
    if (isKeyDown(kVkCapital))
        releaseKey(kVkCapital);
    for (unsigned modifier : {kKeyboardVkShift, kKeyboardVkControl, kKeyboardVkMenu})
        if (isKeyDown(modifier))
            releaseKey(modifier);
}

std::vector<std::wstring> CTouchPanelKeyboard::GetLabels(const TouchKeyboardKey& key) const
{
    using namespace platform::gui;
    if (key.isRowMarker())
        return {};
    if (!key.isCharacter()) {
        if (isKeyboardFunctionKey(key, KbKeyCode::F12) && !functionKeysShown())
            return {};
        if (key.second >= KbKeyCode::F1 && key.second <= KbKeyCode::F16)
            return {platform::wformat(L"F%d", key.second - 111)};
        if (key.second == KbKeyCode::PrintScreen)
            return {L"Prt", L"Scn"};
        const KeyboardSpecialKey* special = keyboardSpecialKey(key.second);
        return {special ? special->label : L"#ERR#"};
    }
    const int modifiers = GetModifiers();
    const bool caps = (modifiers & kCapsFlag) != 0;
    const bool shift = (modifiers & kShiftFlag) != 0;
    const std::wstring normal(1, static_cast<wchar_t>(key.normal));
    const std::wstring shifted = key.second ? std::wstring(1, static_cast<wchar_t>(key.second)) : std::wstring();
    std::wstring local = kKeyboardUsLayout;
    const unsigned vk = usVirtualKey(static_cast<wchar_t>(key.normal));
    if (vk)
        local = keyboardLocalLayout();
    if (local == kKeyboardUsLayout) {
        if (keyLabelsEqualIgnoringCase(normal, shifted))
            return {caps != shift ? shifted : normal};
        if (shifted.empty())
            return {normal};
        return {shifted, normal};
    }
    // The key's place on the local layout, with Shift as it is and inverted.
    std::wstring unshiftedText = keyText(vk, false, caps, local);
    std::wstring shiftedText = keyText(vk, true, caps, local);
    if (unshiftedText.empty())
        unshiftedText = normal;
    if (shiftedText.empty())
        shiftedText = shifted.empty() ? normal : shifted;
    if (keyLabelsEqualIgnoringCase(unshiftedText, shiftedText))
        return {shift ? shiftedText : unshiftedText};
    return {shiftedText, unshiftedText};
}

void CTouchPanelKeyboard::Draw(CDC* dc)
{
    if (!dc || m_keys.empty())
        return;
    BringWindowToTop();
    const int modifiers = GetModifiers();
    CFont* previousFont = m_font ? dc->SelectObject(m_font) : nullptr;
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    bool pictureDrawn = false;
    for (const TouchKeyboardKey& key : m_keys) {
        if (key.isRowMarker())
            continue;
        if (isKeyboardFunctionKey(key, KbKeyCode::F12) && !functionKeysShown()) {
            if (!pictureDrawn && !m_picture.empty()) {
                pictureDrawn = true;
                if (auto picture = Gdiplus::Bitmap::FromFile(m_picture)) {
                    Gdiplus::Graphics graphics(dc);
                    graphics.DrawImage(picture.get(),
                                       Gdiplus::Rect(m_functionKeyArea.left, m_functionKeyArea.top,
                                                     m_functionKeyArea.Width(), m_functionKeyArea.Height()),
                                       0, 0, static_cast<int>(picture->GetWidth()),
                                       static_cast<int>(picture->GetHeight()), Gdiplus::UnitPixel);
                }
            }
            continue;
        }
        drawKey(*dc, key, modifiers);
    }
    dc->SetBkMode(previousMode);
    if (previousFont)
        dc->SelectObject(previousFont);
}

void CTouchPanelKeyboard::drawKey(CDC& dc, const TouchKeyboardKey& key, int modifiers) const
{
    bool latched = &key == m_pressed;
    if (!key.isCharacter()) {
        latched = latched || (key.second == KbKeyCode::Caps && (modifiers & kCapsFlag)) ||
                  (key.second == KbKeyCode::Shift && (modifiers & kShiftFlag)) ||
                  (key.second == KbKeyCode::Ctrl && (modifiers & kCtrlFlag)) ||
                  (key.second == KbKeyCode::Alt && (modifiers & kAltFlag));
    }
    const int state = latched ? 1 : 0;
    COLORREF frame = RGB(128, 128, 128);
    COLORREF top = RGB(80, 80, 80);
    COLORREF bottom = RGB(40, 40, 40);
    COLORREF text = RGB(255, 255, 255);
    if (m_style) {
        const ColorState& colours = m_style->states[static_cast<std::size_t>(state)];
        frame = keyboardColorRef(colours.border);
        top = keyboardColorRef(colours.facePrimary);
        bottom = keyboardColorRef(colours.faceSeconday);
        text = keyboardColorRef(colours.text);
    }
    utilsOrvena::DrawGradient(&dc, key.rect, top, bottom);
    dc.Draw3dRect(key.rect, frame, frame);
    const int inset = std::min(key.rect.Width(), key.rect.Height()) / 10;
    CRect area = key.rect;
    area.DeflateRect(inset, inset);
    const COLORREF previousText = dc.SetTextColor(text);
    if (!key.isCharacter() && key.second >= KbKeyCode::Left && key.second <= KbKeyCode::Down) {
        drawArrow(dc, key, text);
    } else if (!key.isCharacter() && key.second == KbKeyCode::PrintScreen) {
        CRect line(0, 0, area.Width(), 100);
        dc.DrawText(L"Prt", &line, DT_CALCRECT | DT_SINGLELINE);
        const int h = line.Height();
        const int blockTop = area.top + (area.Height() - h * 7 / 4) / 2;
        dc.DrawText(L"Prt", CRect(area.left, blockTop, area.right, blockTop + h), DT_CENTER | DT_SINGLELINE);
        const int second = blockTop + h * 3 / 4;
        dc.DrawText(L"Scn", CRect(area.left, second, area.right, second + h), DT_CENTER | DT_SINGLELINE);
    } else {
        const std::vector<std::wstring> labels = GetLabels(key);
        const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (labels.size() == 1) {
            dc.DrawText(labels[0], area, centred);
        } else if (labels.size() == 2) {
            const CPoint middle = area.CenterPoint();
            dc.DrawText(labels[0], CRect(area.left, area.top, middle.x, middle.y), centred);
            dc.DrawText(labels[1], CRect(middle.x, middle.y, area.right, area.bottom), centred);
        }
    }
    dc.SetTextColor(previousText);
}

void CTouchPanelKeyboard::drawArrow(CDC& dc, const TouchKeyboardKey& key, COLORREF colour) const
{
    const std::size_t index = key.second == KbKeyCode::Left ? 0 : key.second == KbKeyCode::Up ? 1 : key.second == KbKeyCode::Down ? 2 : 3;
    const float x0 = static_cast<float>(m_keyUnit * (wide() ? 20.1 : 10.2));
    const float y0 = static_cast<float>(m_rowHeight * (wide() ? 2.5 : 5.5));
    const float x = x0 + static_cast<float>(index) * 1.2f * static_cast<float>(m_keyUnit);
    std::vector<Gdiplus::PointF> points;
    for (const Gdiplus::PointF& p : m_arrows[index])
        points.push_back({p.X + x, p.Y + y0});
    Gdiplus::Graphics graphics(&dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const Gdiplus::Pen pen(Gdiplus::Color(GetRValue(colour), GetGValue(colour), GetBValue(colour)), 2.0f);
    graphics.DrawLines(&pen, points.data(), static_cast<int>(points.size()));
}
