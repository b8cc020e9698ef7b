/*
 * Turns a record's path into its folder, hands the current patient's folder to the host's review
 * callback and then notifies the main window.
 */
#include "Patient/PatientReview.h"

#include "Patient/Patient.h"
#include "Patient/PatientCallbacks.h"
#include "platform/CStringArray.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"

#include <algorithm>
#include <string>

namespace {

constexpr UINT kPatientReviewHostCommand = WM_APP + 2;
constexpr WPARAM kPatientReviewCommand = 1032;

} // namespace

std::wstring ReviewFolder(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    // The search resumes at the same place after each erased slash, so longer runs shrink too:
    // a///b becomes a//b, then a/b.
    for (std::size_t at = path.find(L"//"); at != std::wstring::npos; at = path.find(L"//", at))
        path.erase(at, 1);
    for (const wchar_t* record : {L"/patient.xml", L"/study.xml"})
        for (std::size_t at = path.find(record); at != std::wstring::npos; at = path.find(record))
            path.erase(at, std::char_traits<wchar_t>::length(record));
    return path;
}

extern "C" int ReviewCurrentPatient()
{
    int result = 0;
    if (ReviewCallback review = GetReviewCallback()) {
        CStringArray folders;
        const std::wstring folder = ReviewFolder(Patient::GetPatient().GetPath());
        // Without a folder the callback still runs, with an empty list.
        if (!folder.empty())
            folders.Add(CString(folder.c_str()));
        result = review(folders, CStringArray());
    }
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(kPatientReviewHostCommand, kPatientReviewCommand, 0);
    return result;
}
