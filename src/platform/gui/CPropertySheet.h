#pragma once

#include "platform/gui/CDialog.h"
#include "platform/gui/CPropertyPage.h"
#include "platform/gui/CTabCtrl.h"

#include <string>
#include <vector>

// Ids of the sheet's own controls.
inline constexpr UINT AFX_IDC_TAB_CONTROL = 12320;
inline constexpr UINT ID_APPLY_NOW = 12321;
inline constexpr UINT ID_WIZNEXT = 12323;
inline constexpr UINT ID_WIZFINISH = 12324;
// Sheet header flag: a wizard (Next and Finish, no tabs shown).
inline constexpr DWORD PSH_WIZARD = 0x20;
// PressButton's buttons.
inline constexpr int PSBTN_OK = 1;
// Extended style of a sheet inside a dialog: tab moves through the pages'
// controls as through the dialog's own.
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000u;
inline constexpr int PSBTN_APPLYNOW = 3;

// Pages under a tab control with OK, Cancel and Apply below them, or a
// wizard's Next, Finish and Cancel. The pages belong to the caller; their
// windows are made with the sheet's, in the resource module current then.
class CPropertySheet : public CDialog {
public:
    struct Header {
        DWORD dwFlags = 0;
    };

    CPropertySheet() = default;
    CPropertySheet(const wchar_t* caption, CWnd* parent, UINT selectPage);
    ~CPropertySheet() override;

    // On a sheet that has its window, the page's window is made at once.
    void AddPage(CPropertyPage* page);
    // Destroys the page's window; the page itself stays the caller's.
    void RemovePage(CPropertyPage* page);
    // A modeless sheet as a child of parent: the tab control with the pages,
    // no buttons.
    BOOL Create(CWnd* parent, DWORD style, DWORD exStyle = 0);
    // OK and Apply let every page take its controls' values.
    BOOL PressButton(int button);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return m_active; }
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    // Shows that page (its window made already) at the tab's display area.
    BOOL SetActivePage(int index);
    CTabCtrl* GetTabControl() { return &m_tabs; }
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    bool IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }

    // IDOK, IDCANCEL, or ID_WIZFINISH for a finished wizard.
    int DoModal() override;
    BOOL OnInitDialog() override;

    Header m_psh;

protected:
    // Readies the pages before the window is made; sheets that need the
    // pages' templates read them here.
    virtual void BuildPropPageArray() {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The sheet's window style; without WS_SYSMENU it has no close box.
    virtual DWORD SheetStyle() const { return WS_POPUP | WS_CAPTION | WS_SYSMENU; }

private:
    DialogTemplate sheetTemplate() const;
    // The pages' largest template, in dialog units.
    CSize pageSize() const;
    BOOL applyPages();

    std::wstring m_caption;
    std::vector<CPropertyPage*> m_pages;
    CTabCtrl m_tabs;
    int m_active = 0;
};
