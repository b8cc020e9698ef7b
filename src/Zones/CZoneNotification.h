#pragma once

#include "Zones/CZone.h"

#include "platform/CString.h"
#include "platform/gui/GdiplusBitmap.h"

#include <memory>
#include <mutex>
#include <vector>

// The zone message that redraws the notification zone.
inline constexpr UINT WM_ZONE_NOTIFICATION = WM_APP + 1;

// One notification at a time: the icon of its kind, a text of one or more
// lines and a row of choice images after it. Any thread sets or clears it
// through the static functions; the zone draws on the GUI thread. The last
// zone constructed is the one they address.
class CZoneNotification : public CZone {
public:
    // The kinds, which are also the icons' indexes.
    enum Kind : int { Information = 0, Question = 1, Warning = 2, Stop = 3 };

    explicit CZoneNotification(const ZoneInfo& info);
    ~CZoneNotification() override;

    void Draw(CDC* dc) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    // Any thread. Dropped while no notification zone has a window; the same
    // notification again posts no second redraw. The images stay the caller's.
    static void ShowNotification(int kind, const CString& text, std::vector<Gdiplus::Image*> choices);
    static void ClearNotification();

    const CFont& GetTextFont() const { return m_textFont; }

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Leaves the static instance, first thing while the zone goes.
    void Retire();
    void DrawChoices(CDC* dc, const std::vector<Gdiplus::Image*>& choices, int freeSpace) const;

    COLORREF m_bkgColor = 0;
    COLORREF m_bkgColor2 = 0;
    COLORREF m_bkgColor3 = 0;
    COLORREF m_bkgColor4 = 0;
    COLORREF m_textColor = 0;
    CFont m_textFont;
    int m_kind = Information;
    CString m_text;
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_icons;
    std::vector<Gdiplus::Image*> m_choices;
    // Guards m_kind, m_text and m_choices.
    std::mutex m_lock;
    // The window the static functions post to; written and read under the
    // instance lock, so no other thread reads the window object itself.
    HWND m_window = nullptr;
};
