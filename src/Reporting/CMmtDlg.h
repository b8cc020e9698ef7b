#pragma once

#include "platform/CString.h"
#include "platform/gui/CComboBox.h"
#include "widgets/CCustomDialog.h"

#include <set>

// The dialog that binds a report field to a measurement: a name (typed or
// one of the obstetric table's), a tool, one of its result items, a unit
// and a precision, kept as a measurement tag with a display text that
// shows the field's pattern. DoModal gives 1 (OK), 2 (Cancel) or -1
// (Delete: tag and text emptied). GUI thread.
class CMmtDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 2012;
    static constexpr UINT kNameBoxId = 2012;
    static constexpr UINT kToolBoxId = 2013;
    static constexpr UINT kItemBoxId = 2014;
    static constexpr UINT kUnitBoxId = 2015;
    static constexpr UINT kFetusCheckId = 2016;
    static constexpr UINT kPrecisionBoxId = 2017;
    static constexpr UINT kShowGACheckId = 2018;
    static constexpr UINT kDeleteId = 3;
    static constexpr int kDeleted = -1;

    explicit CMmtDlg(CWnd* parent = nullptr);

    // Runs with the reporting library's resources current.
    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // In: the tag to edit. Out: the new tag, or empty after Delete.
    CString m_tag;
    CString m_displayText;
    CComboBox m_precisionBox;
    CComboBox m_itemBox;
    CComboBox m_unitBox;
    CComboBox m_toolBox;
    CComboBox m_nameBox;
    CString m_name;
    int m_fetus = 0;
    int m_showGA = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillNames();
    // The tools a name may be measured with, the preferred one selected.
    void FillTools(const std::wstring& name);
    void FillItems();
    void FillUnits();
    void OnNameChange(const std::wstring& name);
    void OnDelete();
    bool IsListedName(const std::wstring& name, bool exactCase) const;
    int SelectedToolType() const;
    std::wstring SelectedText(const CComboBox& box) const;
};
