#pragma once

#include "platform/gui/CWnd.h"

// Scroll codes of WM_VSCROLL.
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT SB_LINEUP = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

// Scroll bar styles.
inline constexpr DWORD SBS_VERT = 0x0001;
inline constexpr DWORD SBS_RIGHTALIGN = 0x0004;

// What SetScrollInfo sets and GetScrollInfo fills in.
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// A vertical scroll bar control, drawn flat: an arrow box at each end and a
// thumb between them. A press on an arrow or on the track, and a drag of the
// thumb, reach the bar itself as a reflected WM_VSCROLL (OnReflectedVScroll)
// with the SB_ code, ending with SB_ENDSCROLL on release; the bar holds the
// capture meanwhile. The position stays within nMin to nMax - nPage + 1.
class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = true);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int SetScrollPos(int position, BOOL redraw = true);
    int GetScrollPos() const { return m_info.nPos; }
    void GetScrollRange(int* minimum, int* maximum) const;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The scroll requests of the bar; nothing by default.
    virtual void OnReflectedVScroll(UINT code, UINT position) { (void)code, (void)position; }

    // The arrow boxes, the track between them and the thumb, in client
    // coordinates.
    CRect upArrowRect() const;
    CRect downArrowRect() const;
    CRect thumbRect() const;

private:
    int maxPosition() const;
    int positionAt(int y) const;

    SCROLLINFO m_info;
    bool m_tracking = false;
    bool m_dragging = false;
    int m_dragOffset = 0;
};
