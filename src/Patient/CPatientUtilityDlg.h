#pragma once

#include "platform/gui/CDialog.h"

// The developers' service panel of the patient index: creates the index,
// fills it with generated test patients and runs one typed statement on it.
class CPatientUtilityDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 1;
    static constexpr UINT kCreateLutId = 1051;
    static constexpr UINT kGeneratePatientsId = 1049;
    static constexpr UINT kPatientCountId = 1050;
    static constexpr UINT kExecuteSqlId = 1163;
    static constexpr UINT kStatementId = 1164;

    explicit CPatientUtilityDlg(CWnd* parent = nullptr);

    // Runs with the patient library's dialog templates.
    int DoModal() override;

    void OnCreateLut();
    void OnGeneratePatients();
    void OnExecuteSql();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
