/*
 * Holds one notification that other threads may replace and paints it on the GUI thread.
 * ShowNotification finds the zone through a static pointer, stores kind, text and choices under
 * the zone's lock and posts a message; WindowProc turns that into an invalidation, and Draw paints
 * from a copy. Two locks are involved: the instance lock keeps the zone and its window handle
 * valid for the caller, the zone's own lock guards the content. Where both are needed, the
 * instance lock is taken first, and that order must stay to avoid a deadlock.
 */
#include "Zones/CZoneNotification.h"

#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneText.h"
#include "commonui/ImageFile.h"
#include "commonui/utilsOrvena.h"
#include "platform/Window.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GuiMessages.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <utility>

namespace {

// The zone the static functions address, and the lock that keeps it from
// going while one of them uses it.
std::mutex g_notificationInstanceLock;
CZoneNotification* g_notificationInstance = nullptr;

// Null images count nothing here, just as DrawChoices skips them; the two must agree or the space
// reserved for the row would not fit it.
int notificationImagesWidth(const std::vector<Gdiplus::Image*>& images)
{
    int width = 0;
    for (const Gdiplus::Image* image : images)
        if (image)
            width += static_cast<int>(image->GetWidth());
    return width;
}

} // namespace

CZoneNotification::CZoneNotification(const ZoneInfo& info) : CZone(info)
{
    std::lock_guard<std::mutex> guard(g_notificationInstanceLock);
    g_notificationInstance = this;
}

CZoneNotification::~CZoneNotification()
{
    Retire();
}

// Waits for a ShowNotification in progress and then makes later ones find no zone. It runs at
// WM_DESTROY and again from the destructor; the second run is harmless. A newer zone that has
// taken over the static pointer keeps it.
void CZoneNotification::Retire()
{
    std::lock_guard<std::mutex> guard(g_notificationInstanceLock);
    m_window = nullptr;
    if (g_notificationInstance == this)
        g_notificationInstance = nullptr;
}

void CZoneNotification::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    for (const char* id : {"Bkg Color 2", "Bkg Color 3", "Bkg Color 4"})
        VariableUtility::AddAssignment(list, id, VARTYPE_COLOR, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Font style", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Text Color", VARTYPE_COLOR, ACCESS_READ);
}

int CZoneNotification::OnCreate()
{
    if (CZone::OnCreate() == -1)
        return -1;
    const int fallback = MakeFontAttributes(0, 10, 0);
    CreateStyleFont(m_textFont, GetIntVariable("Font style", fallback, fallback, nullptr, nullptr), 10, L"Calibri");
    std::lock_guard<std::mutex> guard(g_notificationInstanceLock);
    // Only the zone the static pointer names publishes its window, so a zone replaced before its
    // creation keeps a null handle.
    if (g_notificationInstance == this)
        m_window = GetSafeHwnd();
    return 0;
}

void CZoneNotification::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    ReadBackgrounds(m_bkgColor, m_bkgColor2, m_bkgColor3, m_bkgColor4);
    m_textColor = GetColorVariable("Text Color", CZoneText::DefaultTextColor(ScreenBackground()));
    m_icons.clear();
    // The order of the names has to match Kind, since Draw uses the kind as the index into this
    // list.
    for (const wchar_t* name : {L"misc/notification_info.png", L"misc/notification_question.png",
                                L"misc/notification_warn.png", L"misc/notification_stop.png"})
        m_icons.push_back(LoadImageFromIconStore(name));
    if (!GetSafeHwnd())
        return;
    // A frozen image hides the zone, but the stored notification stays and is drawn when the zone
    // is shown again.
    if (m_systemvariables && m_systemvariables->GetFreeze()) {
        ShowWindow(SW_HIDE);
        return;
    }
    const bool wasHidden = !IsWindowVisible();
    ShowWindow(SW_SHOWNA);
    if (wasHidden)
        RedrawWindow();
}

// Callers must keep the images alive while the notification can still be drawn, as only the
// pointers are stored. The comparison is also by pointer: the same picture at another address
// counts as a new notification, while a changed picture at the same address posts no redraw.
void CZoneNotification::ShowNotification(int kind, const CString& text, std::vector<Gdiplus::Image*> choices)
{
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> instanceGuard(g_notificationInstanceLock);
        CZoneNotification* zone = g_notificationInstance;
        if (!zone || !zone->m_window || !platform::isWindow(zone->m_window))
            return;
        std::lock_guard<std::mutex> guard(zone->m_lock);
        if (zone->m_kind == kind && zone->m_text == text && zone->m_choices == choices)
            return;
        zone->m_kind = kind;
        zone->m_text = text;
        zone->m_choices = std::move(choices);
        window = zone->m_window;
    }
    // Posted outside the lock, which the GUI thread takes while the zone
    // goes; a window gone meanwhile takes no message.
    platform::postMessage(window, WM_ZONE_NOTIFICATION, 0, 0);
}

void CZoneNotification::ClearNotification()
{
    // This equals the state of a new zone, so clearing one that shows nothing posts no message.
    ShowNotification(Information, CString(), {});
}

void CZoneNotification::Draw(CDC* dc)
{
    int kind = Information;
    CString text;
    std::vector<Gdiplus::Image*> choices;
    {
        // Copying under the lock lets other threads set the next notification while this one is
        // painted.
        std::lock_guard<std::mutex> guard(m_lock);
        kind = m_kind;
        text = m_text;
        choices = m_choices;
    }
    // The background is painted before the empty check, so a cleared notification wipes the
    // previous one.
    utilsOrvena::DrawDoubleGradient(dc, m_clientRect, m_bkgColor, m_bkgColor2, m_bkgColor3, m_bkgColor4);
    if (text.IsEmpty() && choices.empty())
        return;
    // A kind without an icon draws none rather than reading past the list.
    const Gdiplus::Bitmap* icon =
        kind >= 0 && kind < static_cast<int>(m_icons.size()) ? m_icons[static_cast<std::size_t>(kind)].get() : nullptr;
    const int iconWidth = icon ? static_cast<int>(icon->GetWidth()) : 0;
    if (icon) {
        Gdiplus::Graphics graphics(dc);
        graphics.DrawImage(icon, 0, (m_clientRect.Height() - static_cast<int>(icon->GetHeight())) / 2);
    }
    const int choicesWidth = notificationImagesWidth(choices);
    CFont* previous = dc->SelectObject(&m_textFont);
    dc->SetTextColor(m_textColor);
    dc->SetBkMode(TRANSPARENT);
    CRect textRect = m_clientRect;
    textRect.left += iconWidth;
    textRect.right -= choicesWidth;
    dc->DrawText(text.str(), textRect, DT_WORDBREAK);
    int widest = 0;
    std::wstring::size_type start = 0;
    const std::wstring all = text.str();
    // Measures each line between breaks and keeps the widest. For "ab\ncd" the starts are 0 and 3,
    // then 6 exceeds the size 5 and ends the loop; the min turns a missing break into the end of
    // the text.
    while (start <= all.size()) {
        const std::wstring::size_type end = std::min(all.find(L'\n', start), all.size());
        widest = std::max<int>(widest, dc->GetTextExtent(all.substr(start, end - start)).cx);
        start = end + 1;
    }
    dc->SelectObject(previous);
    // What is left after icon, text, choices and a gap of 10. A width of 400 with icon 32, text
    // 200 and choices 60 leaves 98, so the choices span 242 to 302, 10 after the text ends at 232.
    // Text too wide for this gives 0 and puts the choices at the right edge.
    const int freeSpace = std::max(0, m_clientRect.Width() - iconWidth - widest - choicesWidth - 10);
    DrawChoices(dc, choices, freeSpace);
}

void CZoneNotification::DrawChoices(CDC* dc, const std::vector<Gdiplus::Image*>& choices, int freeSpace) const
{
    Gdiplus::Graphics graphics(dc);
    int right = m_clientRect.Width() - freeSpace;
    // Places the images from right to left, so the first choice is the rightmost.
    for (const Gdiplus::Image* choice : choices) {
        if (!choice)
            continue;
        right -= static_cast<int>(choice->GetWidth());
        graphics.DrawImage(choice, right, (m_clientRect.Height() - static_cast<int>(choice->GetHeight())) / 2);
    }
}

LRESULT CZoneNotification::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ZONE_NOTIFICATION:
        Invalidate();
        return 0;
    case WM_DESTROY:
        // The zone retires before the base class handles the destruction, so no thread posts to
        // the window from here on.
        Retire();
        return CZone::WindowProc(message, wParam, lParam);
    default:
        return CZone::WindowProc(message, wParam, lParam);
    }
}
