#pragma once

#include "platform/gui/CControlBar.h"
#include "platform/gui/DragTracker.h"

#include <vector>

class CDC;
class CFrameWnd;

// Bar styles: the edges draggable now (recomputed at each non-client size
// calculation), raised edges, and the first child filling the client area.
inline constexpr DWORD SCBS_EDGELEFT = 0x01;
inline constexpr DWORD SCBS_EDGERIGHT = 0x02;
inline constexpr DWORD SCBS_EDGETOP = 0x04;
inline constexpr DWORD SCBS_EDGEBOTTOM = 0x08;
inline constexpr DWORD SCBS_EDGEALL = 0x0F;
inline constexpr DWORD SCBS_SHOWEDGES = 0x10;
inline constexpr DWORD SCBS_SIZECHILD = 0x20;

// A control bar that docks to any side of a frame or floats, that the
// operator resizes by dragging its inner edges (sharing its row's length
// with the sizing bars beside it), and whose three sizes (docked
// horizontally, vertically, floating) persist in the application profile.
class CSizingControlBar : public CControlBar {
public:
    CSizingControlBar();
    ~CSizingControlBar() override;

    // The control-bar style is style & 0x40FFFF, the window's the rest.
    virtual BOOL Create(const wchar_t* title, CWnd* parent, UINT id,
                        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP);
    // All three sizes become size first; hasGripper is not used.
    virtual BOOL Create(const wchar_t* title, CWnd* parent, CSize size, BOOL hasGripper, UINT id,
                        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP);

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // Section "<profileName>-SCBar-<id>": the six size values, each held
    // at least at its minimum.
    virtual void LoadState(const wchar_t* profileName);
    virtual void SaveState(const wchar_t* profileName);
    static void GlobalLoadState(CFrameWnd* frame, const wchar_t* profileName);
    static void GlobalSaveState(CFrameWnd* frame, const wchar_t* profileName);

    bool IsFloating() const;
    bool IsHorzDocked() const;
    bool IsVertDocked() const;
    // The dragged edge lies between bars of one row.
    bool IsSideTracking() const;
    bool IsTracking() const { return m_bTracking; }
    DWORD GetSCBStyle() const { return m_dwSCBStyle; }
    // The edge bits are the bar's own to set.
    void SetSCBStyle(DWORD style) { m_dwSCBStyle = style & ~SCBS_EDGEALL; }

    CSize GetHorzSize() const { return m_szHorz; }
    CSize GetVertSize() const { return m_szVert; }
    CSize GetFloatSize() const { return m_szFloat; }
    CSize GetMinHorzSize() const { return m_szMinHorz; }
    CSize GetMinVertSize() const { return m_szMinVert; }
    CSize GetMinFloatSize() const { return m_szMinFloat; }
    UINT GetDockBarID() const { return m_nDockBarID; }
    // The tracker shown while an edge is dragged without the content
    // following.
    const DragTracker& Tracker() const { return m_tracker; }

    // Edges 0 to 3: left, top, right, bottom.
    static LRESULT GetEdgeHTCode(int edge);
    // rcWnd in screen coordinates; false when that edge is not draggable.
    bool GetEdgeRect(const CRect& rcWnd, LRESULT hitTest, CRect& rcEdge) const;
    // Indexes into the dock bar's list: the row's first and last entries and
    // this bar's.
    void GetRowInfo(int& first, int& last, int& self) const;
    std::vector<CSizingControlBar*> GetRowSizingBars() const;
    std::vector<CSizingControlBar*> GetRowSizingBars(int& self) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HasNonClientArea() const override { return true; }

    virtual void StartTracking(LRESULT hitTest, CPoint screen);
    virtual void StopTracking();
    virtual void OnTrackUpdateSize(CPoint& screen);
    virtual void OnTrackInvertTracker();
    // rcClient in window coordinates.
    virtual void NcPaintGripper(CDC* dc, const CRect& rcClient);
    // rc: the window rectangle, narrowed to the client area.
    virtual void NcCalcClient(RECT* rc, UINT dockBarId);
    virtual void AlignControlBars();
    // The frame's dock layout: shares the row's length among its sizing
    // bars; false when the row broke before this bar.
    bool NegotiateSpace(int lengthTotal, bool horz);
    virtual LRESULT OnNcHitTest(CPoint point) override;
    // The non-client area painted into the window context.
    void PaintNonClient();

    DWORD m_dwSCBStyle = 0;
    LRESULT m_htEdge = 0;
    CSize m_szHorz{200, 200};
    CSize m_szVert{200, 200};
    CSize m_szFloat{200, 200};
    CSize m_szMinHorz{33, 32};
    CSize m_szMinVert{33, 32};
    CSize m_szMinFloat{37, 32};
    int m_nTrackPosMin = 0;
    int m_nTrackPosMax = 0;
    int m_nTrackPosOld = 0;
    int m_nTrackEdgeOfs = 0;
    bool m_bTracking = false;
    bool m_bKeepSize = false;
    bool m_bParentSizing = false;
    bool m_bDragShowContent = true;
    UINT m_nDockBarID = 0;
    int m_cxEdge = 5;

private:
    CRect trackerRect() const;
    DragTracker m_tracker;
};
