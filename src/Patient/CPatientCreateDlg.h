#pragma once

#include "foundation/CEntity.h"

#include <functional>
#include <string>

class CWnd;

// The patient entry dialog as the study life cycle runs it: the store sets
// the exam type, the assignment flag, the records and the patient id text,
// runs it modally and reads the records back. DoModal answers IDOK (1)
// when the operator accepted, IDCANCEL (2) when not; m_endExam tells that
// the operator confirmed "end exam" from inside the dialog.
//
// The window itself is the dialog's form, which the patient dialogs
// install; DoModal tells the host that the patient window opens and hands
// the dialog to the form. Without a form there is nobody to ask: the
// dialog answers cancel and changes nothing.
class CPatientCreateDlg {
public:
    using Form = std::function<int(CPatientCreateDlg& dialog)>;

    explicit CPatientCreateDlg(CWnd* parent = nullptr) : m_parent(parent) {}

    int DoModal();

    // Installs the form every dialog runs from now on (empty: none);
    // returns the one replaced.
    static Form SetForm(Form form);

    std::wstring m_examType;
    bool m_assign = false;
    CEntity m_patient;
    CEntity m_study;
    std::wstring m_pidText;
    bool m_endExam = false;
    CWnd* m_parent;
};
