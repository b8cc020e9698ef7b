/*
 * Fills the bracketed tags of a report from patient and study XML and passes the operator's edits
 * back to the study record. LoadPatientInfo and LoadStudyInfo check their file and hand its root
 * to LoadXMLData, which walks the elements and replaces the tag named after each leaf. Study path,
 * application and images come from m_screen, measurements from m_sections; either may be null, and
 * the small accessors then give an empty or neutral value. In the other direction OnChangeEdit
 * sends selected fields to Share.
 */
#include "Reporting/CReportWnd.h"

#include "Measurements/CMeasurementCollection.h"
#include "Presets/CApplication.h"
#include "Reporting/CMeasurementControl.h"
#include "Reporting/IReportScreen.h"
#include "commonui/LocalizedText.h"
#include "foundation/CValue.h"
#include "platform/UserLocale.h"
#include "platform/gui/MessageBox.h"

#include <cwchar>
#include <filesystem>

namespace reportwndtags {

// The error_code overload makes a failed lookup count as no file instead of throwing. A directory
// also gives false.
bool fileThere(const CString& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.str()), error);
}

void showMessage(CWnd& owner, const CString& text)
{
    platform::gui::MessageBox(owner.GetSafeHwnd(), text.str(), L"");
}

// Leading digits as a number, 0 without any.
int leadingInt(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

} // namespace reportwndtags

CEntity CReportWnd::GetPatientEntity() const
{
    return m_screen ? m_screen->GetPatientEntity() : CEntity();
}

CString CReportWnd::GetStudyPath() const
{
    return m_screen ? m_screen->GetStudyPath() : CString();
}

void CReportWnd::GetSelectedImages(CStringArray& images) const
{
    if (m_screen)
        m_screen->GetSelectedImages(images);
}

// The -1 for a window without a screen is relied on by GenerateMmtData, which then takes the
// report's own application.
int CReportWnd::CurrentAppID() const
{
    return m_screen ? m_screen->GetCurAppID() : -1;
}

CString CReportWnd::CurrentAppName() const
{
    return CString(CApplication(static_cast<clinicalApps>(CurrentAppID())).getName());
}

// Counted from 0, with -1 when there are no sections or no collection. Share adds 1 before using
// it in the study record.
int CReportWnd::CurrentFetus() const
{
    CMeasurementCollection* collection = m_sections ? m_sections->GetMeasurementCollection() : nullptr;
    return collection ? collection->GetCurrentFetus() : -1;
}

void CReportWnd::EnableCommands(int enable)
{
    if (m_screen)
        m_screen->EnableCommands(enable);
}

// An element counts as a date only with day, month and year all present; otherwise text is left
// untouched. The parts are joined as stored, without padding: day 5, month 3, year 2024 gives
// 5/3/2024 where the day comes first and 3/5/2024 elsewhere.
bool CReportWnd::IsDateElement(const CEntity& element, CString& text)
{
    const std::wstring day = element.GetAttribute(L"day", L"");
    const std::wstring month = element.GetAttribute(L"month", L"");
    const std::wstring year = element.GetAttribute(L"year", L"");
    if (day.empty() || month.empty() || year.empty())
        return false;
    text = UserLocale::IsDayBeforeMonth() ? day + L"/" + month + L"/" + year : month + L"/" + day + L"/" + year;
    return true;
}

// Works depth first, and an element with children gets no tag of its own. The tag comes from the
// element name alone, without its parents, so a leaf called name under any parent addresses
// [name].
BOOL CReportWnd::LoadXMLData(const CEntity& entity)
{
    std::vector<CEntity> children;
    entity.GetChildElements(children);
    for (const CEntity& child : children) {
        const CString tag = L"[" + CString(child.GetNodeName()) + L"]";
        if (child.HasChildElements()) {
            LoadXMLData(child);
            continue;
        }
        CString date;
        // Tested before the plain text, because a date keeps its value in attributes.
        if (IsDateElement(child, date)) {
            ReplaceTag(tag, date, 0);
        } else if (tag.str() != L"[ga]") {
            // An age that is missing, zero or doesn't begin with a number leaves both the tag and
            // the sections as they are.
            ReplaceTag(tag, CString(entity.GetValueString(child.GetNodeName().c_str(), L"")), 0);
        } else if (const int days = reportwndtags::leadingInt(entity.GetValueString(L"ga", L"")); days != 0) {
            // The study keeps the gestational age in whole days.
            CValue ga(days, CValue::UNIT_DAYS);
            // For example, 200 days are 28 full weeks (196 days) and 4 days over.
            ga.convert(CValue::UNIT_WEEKS);
            ReplaceTag(tag, CString(ga.format(2, true)), 0);
            if (m_sections) {
                // The age is set before the two refresh calls, so that they run with the new
                // value.
                m_sections->SetGA_LMP(ga);
                m_sections->OnComboChange(0, nullptr);
                m_sections->UpdateGraphPage();
            }
        }
    }
    // These fixed tags come after the children, and a nested call runs them as well as the
    // outermost one.
    ReplaceTag(L"[ID]", CString(), 0);
    ReplaceTag(L"[TITLE]", L"Ultrasound Report", 0);
    ReplaceTag(L"[exam_type]", CurrentAppName(), 0);
    return true;
}

BOOL CReportWnd::LoadPatientInfo(const CString& path)
{
    if (!reportwndtags::fileThere(path)) {
        reportwndtags::showMessage(*this, GetStr("report.missingfile", path.str()));
        return false;
    }
    CEntity patient(path.str().c_str(), L"patient", 0);
    return LoadXMLData(patient);
}

// An empty path gets its own message, before the file check could report it as a missing file.
BOOL CReportWnd::LoadStudyInfo(const CString& path)
{
    if (path.IsEmpty()) {
        reportwndtags::showMessage(*this, GetStr("report.missingparam"));
        return false;
    }
    if (!reportwndtags::fileThere(path)) {
        reportwndtags::showMessage(*this, GetStr("report.missingfile", path.str()));
        return false;
    }
    CEntity study(path.str().c_str(), L"study", 0);
    return LoadXMLData(study);
}

int CReportWnd::GetMeasuredHR() const
{
    return m_sections ? m_sections->GetMeasuredHR() : 0;
}

// Tries three sources in turn: the collection's heart rate, the measured one, then the patient's
// default. Zero means none in each, and the patient entity is fetched only when the first two are
// zero.
BOOL CReportWnd::HasHR() const
{
    if (CMeasurementCollection::GetHR() != 0 || GetMeasuredHR() != 0)
        return true;
    return GetPatientEntity().GetValueInt(L"default_heart_rate", 0) != 0;
}

void CReportWnd::PopulateMeasurements()
{
    if (m_sections)
        m_sections->PopulateMeasurements(this);
    // Done last, after the sections have worked on the report, and also when there are no
    // sections.
    SetPageNumbers();
}

void CReportWnd::GenerateMmtData(int option)
{
    const int screenApp = CurrentAppID();
    // The screen's application wins; the report's own m_appID is used only when CurrentAppID gives
    // -1.
    if (m_sections)
        m_sections->Generate(this, screenApp == -1 ? m_appID : screenApp, option);
    SetPageNumbers();
}

void CReportWnd::GenerateIndications()
{
    if (m_sections)
        m_sections->GenerateIndications(GetStudyPath());
    SetPageNumbers();
}

// Turns the tag into the name Share expects: [AFC1] becomes afc1 and [Notes] becomes notes.
// Lowering the case matters, as both the test here and those in Share are case-sensitive. Edits of
// other fields are not stored.
void CReportWnd::OnChangeEdit(_controlData* control, const CString& text)
{
    if (!control)
        return;
    CString name = control->tag;
    name.Replace(L"[", L"");
    name.Replace(L"]", L"");
    name.MakeLower();
    if (name.Left(3).str() == L"afc" || name.str() == L"notes")
        Share(true, name, text);
}
