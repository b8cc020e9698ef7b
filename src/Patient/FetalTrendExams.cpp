#include "Patient/FetalTrendExams.h"

#include "Patient/PatientFolders.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "platform/FindData.h"
#include "widgets/CQrmDateEdit.h"

#include <array>
#include <cmath>
#include <cwctype>
#include <ctime>
#include <map>

namespace {

constexpr std::array<ListColumnSpec, 2> kTrendExamColumnsDayFirst = {{
    {"patient.fetaltrenddlg.examdateddmmyyyy", 200, 0, 0},
    {"patient.fetaltrenddlg.imported", 50, 1, 1},
}};
constexpr std::array<ListColumnSpec, 2> kTrendExamColumnsMonthFirst = {{
    {"patient.fetaltrenddlg.examdatemmddyyyy", 200, 0, 0},
    {"patient.fetaltrenddlg.imported", 50, 1, 1},
}};

const ListColumnSpec* trendExamColumns()
{
    return FetalTrendDayFirst() ? kTrendExamColumnsDayFirst.data() : kTrendExamColumnsMonthFirst.data();
}

bool endsWithNoCase(const std::wstring& text, const std::wstring& tail)
{
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (std::towlower(text[text.size() - tail.size() + i]) != std::towlower(tail[i]))
            return false;
    }
    return true;
}

// A file time (UTC) as the local time the clock gives.
COleDateTime localTimeOf(const FILETIME& time)
{
    ULARGE_INTEGER ticks{};
    ticks.u.LowPart = time.dwLowDateTime;
    ticks.u.HighPart = time.dwHighDateTime;
    if (ticks.QuadPart < platform::kFileTimeUnixEpoch)
        return COleDateTime(platform::FileTimeToSystemTime(time));
    const std::time_t seconds = static_cast<std::time_t>((ticks.QuadPart - platform::kFileTimeUnixEpoch) / 10000000ull);
    std::tm local{};
    localtime_r(&seconds, &local);
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

} // namespace

bool FetalTrendDayFirst()
{
    const CQrmDateEdit probe;
    return probe.IsDayShownBeforeMonth();
}

IndexValue CFetalTrendDlg::CExamsProvider::GetValue(int row, const IndexValue& column) const
{
    if (row < 0 || row >= GetCount())
        return {};
    if (column.integer() == 0) {
        const COleDateTime& time = m_exams[static_cast<std::size_t>(row)].first;
        return COleDateTime(time.GetYear(), time.GetMonth(), time.GetDay(), 0, 0, 0);
    }
    if (column.integer() != 1)
        return {};
    return ImportedText(GetExamPath(row));
}

std::wstring CFetalTrendDlg::CExamsProvider::ImportedText(const std::wstring& studyFile)
{
    const CEntity study(studyFile.c_str(), 0);
    if (!study.IsValid())
        return L"Corrupted Exam";
    return study.GetRoot().GetAttribute(L"imported") == L"true" ? L"Yes" : L"No";
}

std::wstring CFetalTrendDlg::CExamsProvider::GetFieldName(unsigned column) const
{
    if (column == 0)
        return FetalTrendDayFirst() ? L"Exam Date (dd/mm/yyyy)" : L"Exam Date (mm/dd/yyyy)";
    return column == 1 ? L"Imported Exam" : L"";
}

int CFetalTrendDlg::CExamsProvider::GetFieldOrdinal(const std::wstring& name) const
{
    for (unsigned column = 0;; ++column) {
        const std::wstring field = GetFieldName(column);
        if (field.empty())
            return -1;
        if (field == name)
            return static_cast<int>(column);
    }
}

void CFetalTrendDlg::CExamsProvider::SetPatientFolder(const std::wstring& path)
{
    // The path keeps its case: on this file system another case is another
    // folder.
    std::wstring folder = path;
    if (endsWithNoCase(folder, L"patient.xml"))
        folder.erase(folder.size() - std::wstring(L"patient.xml").size());
    m_patientFolder = WithoutTrailingSeparators(folder);
    ReloadExams();
}

void CFetalTrendDlg::CExamsProvider::ReloadExams()
{
    m_exams.clear();
    std::multimap<COleDateTime, std::wstring> studies;
    if (!m_patientFolder.empty())
        GetStudies(m_patientFolder, studies);
    m_exams.assign(studies.begin(), studies.end());
}

std::wstring CFetalTrendDlg::CExamsProvider::GetExamPath(int row) const
{
    if (row < 0 || row >= GetCount())
        return {};
    return utilsOrvena::GetStudyPath(m_exams[static_cast<std::size_t>(row)].second.c_str()).str();
}

bool CFetalTrendDlg::CExamsProvider::IsEditable(const std::wstring& studyFile)
{
    return !studyFile.empty() && ImportedText(studyFile) == L"Yes" && IsRecent(studyFile);
}

bool CFetalTrendDlg::CExamsProvider::IsRecent(const std::wstring& studyFile)
{
    WIN32_FIND_DATAW data{};
    if (studyFile.empty() || !utilsOrvena::GetFileData(studyFile.c_str(), &data))
        return false;
    // Whole seconds first, so that 25 hours do not come out a hair short.
    const double days = COleDateTime::GetCurrentTime() - localTimeOf(data.ftCreationTime);
    const long long seconds = std::llround(days * 86400.0);
    return seconds / 3600 <= 24;
}

CFetalTrendDlg::CExamsCustomizer::CExamsCustomizer()
    : CQueueListCustomizer(trendExamColumns(), kTrendExamColumnsDayFirst.size(), L"TrendExamColumns")
{
}

std::wstring CFetalTrendDlg::CExamsCustomList::GetEmptyText() const
{
    return GetStr("patient.importexportdlg.noexamsfound").str();
}
