#include "Patient/CStudyLUT.h"

#include "Patient/IndexLike.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <array>

namespace {

constexpr const wchar_t* kStudySortSetting = L"LastSortColumnName_StudyLUT";

constexpr std::array<const wchar_t*, 7> kStudyColumns = {L"sid",       L"pid",        L"accession", L"exam_type",
                                                         L"studytime", L"operatorid", L"status"};

constexpr const wchar_t* kReviewByExamType =
    L"SELECT sid,pid,operatorid,exam_type,status FROM Study_Index WHERE exam_type IS NOT NULL AND operatorid IS "
    L"NOT NULL ORDER BY operatorid,exam_type,status";
constexpr const wchar_t* kReviewByStatus =
    L"SELECT sid,pid,operatorid,exam_type,status FROM Study_Index WHERE exam_type IS NOT NULL AND operatorid IS "
    L"NOT NULL ORDER BY operatorid,status,exam_type";

// Adds "column LIKE ?" for a typed prefix to the group of conditions.
void addStudyPrefix(std::wstring& group, std::vector<IndexValue>& parameters, const wchar_t* column,
                    const std::wstring& text)
{
    if (text.empty())
        return;
    group += (group.empty() ? L"" : L" AND ") + std::wstring(column) + L" LIKE ? ESCAPE '\\'";
    parameters.emplace_back(IndexLikePrefix(text));
}

} // namespace

bool CStudyLUT::IsTableColumn(const std::wstring& name) const
{
    return std::find(kStudyColumns.begin(), kStudyColumns.end(), name) != kStudyColumns.end();
}

int CStudyLUT::Query(const CEntity& search)
{
    const std::wstring pid = search.GetValueString(L"pid", L"");
    IndexStatement statement{L"SELECT * FROM Study_Index WHERE pid LIKE ? ESCAPE '\\'", {IndexLikePrefix(pid)}};
    std::wstring group;
    std::vector<IndexValue> groupParameters;
    addStudyPrefix(group, groupParameters, L"operatorid", search.GetValueString(L"operatorid", L""));
    const std::wstring examType = search.GetValueString(L"exam_type", L"");
    if (!examType.empty()) {
        group += (group.empty() ? L"" : L" AND ") + std::wstring(L"exam_type = ?");
        groupParameters.emplace_back(examType);
    }
    addStudyPrefix(group, groupParameters, L"accession", search.GetValueString(L"accession", L""));
    if (!group.empty()) {
        // With a pid the other conditions widen the search; without, they narrow it.
        statement.text += (pid.empty() ? L" AND (" : L" OR (") + group + L")";
        statement.parameters.insert(statement.parameters.end(), groupParameters.begin(), groupParameters.end());
    }
    const int sortColumn = search.GetValueInt(L"sortbycol", -1);
    if (sortColumn != -1) {
        std::wstring name = sortColumn >= 0 ? GetFieldName(static_cast<unsigned>(sortColumn)) : std::wstring();
        if (name.empty())
            name = sysutil::GetProfileStringW(Patient::kSettingsSection, kStudySortSetting, L"");
        // The name may come from the profile: only the table's own columns order it.
        if (IsTableColumn(name)) {
            statement.text += L" ORDER BY \"" + name + (search.GetValueInt(L"sortasc", 1) != 0 ? L"\" ASC" : L"\" DESC");
            sysutil::WriteProfileStringW(Patient::kSettingsSection, kStudySortSetting, name.c_str());
        }
    }
    if (statement == GetSource())
        return 1;
    return Open(statement, kAsyncOptions);
}

int CStudyLUT::SortForReview(bool examTypeFirst)
{
    const IndexStatement statement{examTypeFirst ? kReviewByExamType : kReviewByStatus, {}};
    if (statement.text == GetSource().text)
        return 1;
    return Open(statement, kAsyncOptions) ? 1 : 0;
}

void CStudyLUT::Requiry()
{
    const IndexStatement source = GetSource();
    if (!source.empty())
        Open(source, kAsyncOptions);
}

void CStudyLUT::FillRecords(int row, CEntity& patient, CEntity& study, int) const
{
    if (row < 0 || row >= GetCount())
        return;
    const std::wstring folder = CreatePatientPath(GetValue(row, L"pid").text(), false);
    if (folder.empty())
        return;
    // The row names its own study: its date and its exam type.
    const std::wstring sid = StudyID(GetValue(row, L"studytime").date(), GetValue(row, L"exam_type").text());
    kvzLogger::checkPath(__FILE__, __func__, __LINE__, (folder + L"/" + sid).c_str());
    const std::wstring studyFile = folder + L"/" + sid + L"/study.xml";
    patient.Load(utilsOrvena::GetPatientPath(studyFile.c_str()), L"patient", 0);
    study.Load(utilsOrvena::GetStudyPath(studyFile.c_str()), L"study", 0);
}
