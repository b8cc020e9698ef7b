#pragma once

#include "platform/gui/CTabCtrl.h"
#include "widgets/CCustomTabPageDialog.h"

// A dialog with one tab control whose tabs each hold a page. The pages
// are made by InitTabs through AddTab and belong to this dialog from then
// on: OK saves every page in tab order, and destroying the window deletes
// them (on Cancel too).
class CTabbedCustomDialog : public CCustomDialog {
public:
    CTabbedCustomDialog(UINT templateId, UINT tabCtrlId, CWnd* parent);
    ~CTabbedCustomDialog() override;

    BOOL DestroyWindow() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CTabCtrl m_tabCtrl;

protected:
    // Adds every page; called once while the dialog initialises.
    virtual void InitTabs() = 0;
    // A null page is ignored. A page whose window cannot be made still gets
    // its tab, but is never placed, shown, saved or deleted.
    void AddTab(const char* textKey, CCustomTabPageDialog* page);

    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    UINT m_tabCtrlId;

private:
    CCustomTabPageDialog* pageAt(int index) const;
};
