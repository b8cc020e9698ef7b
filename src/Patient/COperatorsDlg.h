#pragma once

#include "platform/gui/CComboBox.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CListCtrl.h"
#include "widgets/CCustomDialog.h"

#include <functional>
#include <string>
#include <vector>

// The scanner's operators, kept in "operators.xml" of the user settings: id,
// name, e-mail and default protocol suite of each. Nothing is written before
// OK; Cancel leaves the file as it was.
class COperatorsDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 27;
    static constexpr UINT kListId = 1175;
    static constexpr UINT kIdId = 1259;
    static constexpr UINT kNameId = 1257;
    static constexpr UINT kEmailId = 1258;
    static constexpr UINT kProtocolId = 1261;
    static constexpr UINT kDeleteId = 1166;
    static constexpr UINT kAddEditId = 1165;

    // One line of the list; protocol is the shown text.
    struct Operator {
        std::wstring id;
        std::wstring name;
        std::wstring email;
        std::wstring protocol;
    };

    explicit COperatorsDlg(CWnd* parent = nullptr);
    ~COperatorsDlg() override;

    // Runs with the patient library's dialog templates.
    int DoModal() override;

    // Writes the operators, first line first, as the whole of
    // operators.xml in one replacement: a failed write leaves the file as
    // it was, is logged and answers false.
    static bool SaveOperators(const std::vector<Operator>& operators);
    // The lines of the list, top first.
    std::vector<Operator> Operators() const;

    void LoadOperators();
    void OnFieldChanged();
    void OnItemChanged();
    void OnAddEdit();
    void OnDelete();

    // The operators' list, which tells the dialog of its selection changes
    // (the layer's lists keep those to themselves).
    class OperatorList : public CListCtrl {
    public:
        std::function<void()> onItemChanged;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };

    CComboBox m_protocols;
    OperatorList m_list;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void InsertOperator(const Operator& line);
    void SelectProtocol(const std::wstring& protocol);

    // The edits tell their changes through these.
    CEdit m_nameEdit;
    CEdit m_emailEdit;
    CEdit m_idEdit;
    CString m_name;
    CString m_email;
    CString m_id;
    bool m_showingRow = false;
};
