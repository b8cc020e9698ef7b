#pragma once

#include "widgets/CTabbedCustomDialog.h"

class CEHealthPage;

// The settings pages of outside record and archive systems in one tabbed
// dialog; today the e-health upload page is its only page.
class CArchiveSystemsDlg : public CTabbedCustomDialog {
public:
    static constexpr UINT kTemplateId = 22;
    static constexpr UINT kTabsId = 1252;

    explicit CArchiveSystemsDlg(CWnd* parent = nullptr);

    // Runs with the patient library's resources current.
    int DoModal() override;
    // The e-health page while the dialog is open, else null.
    CEHealthPage* GetEHealthPage() const { return m_eHealthPage; }

protected:
    void InitTabs() override;
    BOOL DestroyWindow() override;

private:
    CEHealthPage* m_eHealthPage = nullptr;
};
