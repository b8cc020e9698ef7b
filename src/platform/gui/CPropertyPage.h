#pragma once

#include "platform/gui/CDialog.h"

// One page of a property sheet: a child dialog from its template, made
// by the sheet when the sheet's window is made. Its tab shows the
// template's caption.
class CPropertyPage : public CDialog {
public:
    CPropertyPage() = default;
    explicit CPropertyPage(UINT templateId) : CDialog(templateId, nullptr) {}

    // Makes the page's window inside sheet, hidden; false when its template
    // is missing. The template's caption becomes m_caption.
    BOOL CreatePage(CWnd* sheet);
    // Apply: the controls' values into the members; false keeps the sheet open.
    virtual BOOL OnApply();
    UINT templateId() const { return m_templateId; }
    const std::wstring& caption() const { return m_caption; }

private:
    std::wstring m_caption;
};
