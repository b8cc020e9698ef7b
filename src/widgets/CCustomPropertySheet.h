#pragma once

#include "commonui/CToolTipProvider.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPropertySheet.h"
#include "widgets/CResizer.h"

// A property sheet that looks and behaves like the dialog base: texts and
// tab titles translated, a background colour handed to the pages added
// after it is set, optional page resizing (pages placed by the sheet in
// the first page's font), centred in the application's dialog area, a
// visible free cursor while modal, no system menu or close box, and the
// touch-screen registration.
class CCustomPropertySheet : public CPropertySheet, public CToolTipProvider {
public:
    // Posted to re-place the active page once a page change has settled.
    static constexpr UINT kResizePageMessage = 0x8000 + 1;

    CCustomPropertySheet();
    CCustomPropertySheet(const wchar_t* caption, CWnd* parent, UINT selectPage);
    // The caption is the string of that id in the current resource module.
    CCustomPropertySheet(UINT captionId, CWnd* parent, UINT selectPage);
    ~CCustomPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void SetCascadeBkColor(COLORREF colour);
    void SetResizePages(bool resize) { m_resizePages = resize; }
    void TranslateControls();
    int DoModal() override;
    BOOL OnInitDialog() override;

    static HWND m_touch;

    bool m_resizePages = false;
    CResizer m_resizer;
    CWnd m_okButton;
    CWnd m_cancelButton;
    CWnd m_applyButton;
    CRect m_pageRect;
    CFont m_font;
    int m_touchPrevious = 0;
    int m_showOnTouch = 0;
    int m_notifyTouch = 0;
    int m_useBkColor = 0;
    COLORREF m_bkColor;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Needs at least one page when pages are resized: std::invalid_argument.
    void BuildPropPageArray() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DWORD SheetStyle() const override { return CPropertySheet::SheetStyle() & ~WS_SYSMENU; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    void OnResizePage();
    void computePageRect();
    // A wizard's pages end 2 pixels above its Next button.
    void endAboveNext(CRect& rect);
};
