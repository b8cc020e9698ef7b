#include "Patient/CPatientCreateDlg.h"

#include "Patient/PatientCallbacks.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/kvzLogger.h"

#include <utility>

namespace {

CPatientCreateDlg::Form& patientCreateDlgForm()
{
    static CPatientCreateDlg::Form form;
    return form;
}

} // namespace

CPatientCreateDlg::Form CPatientCreateDlg::SetForm(Form form)
{
    return std::exchange(patientCreateDlgForm(), std::move(form));
}

int CPatientCreateDlg::DoModal()
{
    // A copy: the form may install another while it runs.
    const Form form = patientCreateDlgForm();
    if (!form) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"The patient entry dialog has no form to show");
        return IDCANCEL;
    }
    if (OpenPatientWndCallback opened = GetOpenPatientWndCallback())
        opened();
    return form(*this);
}
