#include "Patient/PatientReview.h"

#include "Patient/Patient.h"
#include "Patient/PatientCallbacks.h"
#include "platform/CStringArray.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"

namespace {

constexpr UINT kPatientReviewHostCommand = WM_APP + 2;
constexpr WPARAM kPatientReviewCommand = 1032;

std::wstring patientReviewFolder(std::wstring path)
{
    for (const wchar_t* record : {L"/patient.xml", L"\\patient.xml"}) {
        const auto at = path.find(record);
        if (at != std::wstring::npos)
            path.erase(at);
    }
    return path;
}

} // namespace

extern "C" int ReviewCurrentPatient()
{
    int result = 0;
    if (ReviewCallback review = GetReviewCallback()) {
        CStringArray folders;
        const std::wstring folder = patientReviewFolder(Patient::GetPatient().GetPath());
        if (!folder.empty())
            folders.Add(CString(folder.c_str()));
        result = review(folders, CStringArray());
    }
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(kPatientReviewHostCommand, kPatientReviewCommand, 0);
    return result;
}
