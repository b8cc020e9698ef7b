#pragma once

#include "widgets/CCustomDialog.h"

// The host's small menu of patient actions: edit the current patient, end
// the exam, clear its images or end it and start a new patient, or review.
// Each button closes the menu before its action runs; the ones that open
// the patient dialog hide the menu first, as that dialog runs inside them.
class CPatientControlDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 11;
    static constexpr UINT kEditId = 1135;
    static constexpr UINT kClearExamNewIdId = 1136;
    static constexpr UINT kEndExamNewIdId = 1137;
    static constexpr UINT kEndExamId = 1138;
    static constexpr UINT kReviewId = 1148;

    explicit CPatientControlDlg(CWnd* parent = nullptr);

    // Runs with the patient library's dialog templates.
    int DoModal() override;

    void OnEdit();
    void OnEndExam();
    void OnClearExamNewId();
    void OnEndExamNewId();
    void OnReview();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Hides the menu and ends it with 0.
    void Close(bool hide);
};
