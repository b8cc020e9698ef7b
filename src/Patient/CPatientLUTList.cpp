#include "Patient/CPatientLUT.h"

#include "Patient/IndexLike.h"

#include "Patient/Patient.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"
#include "widgets/CImageCollection.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

constexpr const wchar_t* kLastSortSetting = L"LastSortColumnName_PatientLUT";
constexpr int kSourceColumn = 8;

constexpr std::array<const wchar_t*, 10> kPatientColumns = {
    L"pid", L"lname", L"fname", L"mname", L"dob", L"sex", L"insurance", L"studydate", L"source", L"lastexamtype"};

bool isPatientColumn(const std::wstring& name)
{
    return std::find(kPatientColumns.begin(), kPatientColumns.end(), name) != kPatientColumns.end();
}

std::wstring ordering(const std::wstring& column, bool ascending)
{
    return L"ORDER BY \"" + column + (ascending ? L"\" ASC" : L"\" DESC");
}

std::wstring withoutPatientFile(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    const auto at = path.find(L"/patient.xml");
    if (at != std::wstring::npos)
        path.erase(at);
    return path;
}

} // namespace

bool CPatientLUT::IsTableColumn(const std::wstring& name) const
{
    return isPatientColumn(name);
}

int CPatientLUT::moveTo(int row) const
{
    return m_recordset && m_recordset->Move(row);
}

int CPatientLUT::Move(int row)
{
    return moveTo(row);
}

int CPatientLUT::GetCurrentRecord() const
{
    return m_recordset ? m_recordset->GetCurrentRow() : -1;
}

int CPatientLUT::GetCount() const
{
    return m_recordset ? m_recordset->GetRecordCount() : -1;
}

int CPatientLUT::IsProcessing() const
{
    if (!m_recordset)
        return false;
    const int state = m_recordset->GetState();
    return state == IndexRecordset::adStateExecuting || state == IndexRecordset::adStateFetching;
}

std::wstring CPatientLUT::GetFieldName(unsigned column) const
{
    if (!m_recordset)
        return {};
    const std::vector<std::wstring> names = m_recordset->FieldNames();
    return column < names.size() ? names[column] : std::wstring();
}

int CPatientLUT::GetFieldOrdinal(const std::wstring& name) const
{
    if (!m_recordset)
        return -1;
    const std::vector<std::wstring> names = m_recordset->FieldNames();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

IndexValue CPatientLUT::currentValue(int column) const
{
    return m_recordset ? m_recordset->GetValue(column) : IndexValue();
}

IndexValue CPatientLUT::GetValue(const IndexValue& column) const
{
    if (column.kind() == IndexValue::Kind::Text)
        return currentValue(GetFieldOrdinal(column.text()));
    if (column.integer() != kSourceColumn)
        return currentValue(column.integer());
    // The list's column of the source shows the latest study's item count.
    std::multimap<COleDateTime, std::wstring> studies;
    GetStudies(withoutPatientFile(currentValue(kSourceColumn).text()), studies);
    if (studies.empty())
        return IndexValue(int32_t{0});
    return IndexValue(static_cast<int32_t>(CImageCollection::GetImageCount(CString(studies.rbegin()->second))));
}

IndexValue CPatientLUT::GetValue(int row, const IndexValue& column) const
{
    return moveTo(row) ? GetValue(column) : IndexValue();
}

IndexValue CPatientLUT::GetValue(int row, const std::wstring& columnName) const
{
    return GetValue(row, IndexValue(columnName));
}

IndexValue CPatientLUT::GetValue(const std::wstring& columnName) const
{
    return GetValue(IndexValue(columnName));
}

int CPatientLUT::Query(const CEntity& query)
{
    IndexStatement statement{L"SELECT * FROM Patient_Index WHERE pid LIKE ? ESCAPE '\\'",
                             {IndexLikePrefix(query.GetValueString(L"pid", L""))}};
    for (const wchar_t* column : {L"lname", L"fname", L"mname"}) {
        const std::wstring text = query.GetValueString(column, L"");
        if (!text.empty())
            AddIndexLike(statement, column, text);
    }
    const COleDateTime dob = query.GetValueDateTime(L"dob");
    if (dob.GetStatus() == COleDateTime::valid) {
        statement.text += L" AND dob = ?";
        statement.parameters.emplace_back(dob);
    }
    const std::wstring sex = query.GetValueString(L"sex", L"");
    if (!sex.empty()) {
        statement.text += L" AND (sex = ? OR sex = '')";
        statement.parameters.emplace_back(sex);
    }
    const int sortColumn = query.GetValueInt(L"sortbycol", -1);
    if (sortColumn != -1) {
        std::wstring name = sortColumn >= 0 ? GetFieldName(static_cast<unsigned>(sortColumn)) : std::wstring();
        if (name.empty())
            name = sysutil::GetProfileStringW(Patient::kSettingsSection, kLastSortSetting, L"");
        // The name may come from the profile: only the table's own columns order it.
        if (isPatientColumn(name)) {
            statement.text += L" " + ordering(name, query.GetValueInt(L"sortasc", 1) != 0);
            sysutil::WriteProfileStringW(Patient::kSettingsSection, kLastSortSetting, name.c_str());
        }
    }
    if (statement == GetSource())
        return 1;
    return Open(statement, kAsyncOptions);
}

int CPatientLUT::Sort(int column, int ascending)
{
    IndexStatement statement = GetSource();
    const auto at = statement.text.find(L"ORDER BY");
    if (at != std::wstring::npos)
        statement.text.erase(at);
    else
        statement.text += L" ";
    const std::wstring name = column >= 0 ? GetFieldName(static_cast<unsigned>(column)) : std::wstring();
    if (IsTableColumn(name))
        statement.text += ordering(name, ascending != 0);
    return Open(statement, kAsyncOptions);
}

bool CPatientLUT::FindFrom(int column, const std::wstring& prefix, int skip)
{
    return m_recordset && m_recordset->FindForward(column, prefix, skip);
}

int CPatientLUT::Find(int column, const std::wstring& text, int start)
{
    if (column < 0 || GetFieldName(static_cast<unsigned>(column)).empty())
        return -1;
    if (start > GetCount())
        start = 0;
    if (FindFrom(column, text, start) || FindFrom(column, text, 0))
        return GetCurrentRecord();
    return -1;
}

void CPatientLUT::FillRecords(int row, CEntity& patient, CEntity& study, int current) const
{
    if (!moveTo(row))
        return;
    std::wstring source = GetValue(L"source").text();
    if (source.find(L"patient.xml") == std::wstring::npos)
        source += L"/patient.xml";
    patient.Load(source.c_str(), L"patient", 0);
    const std::wstring lastExamType = GetValue(L"lastexamtype").text();
    const std::wstring examType = current ? lastExamType : study.GetValueString(L"exam_type", L"Generic");
    const std::wstring folder = CreatePatientPath(GetValue(L"pid").text(), false);
    if (folder.empty())
        return;
    const std::wstring studyFile = folder + L"/" + StudyID(COleDateTime::GetCurrentTime(), examType) + L"/study.xml";
    study.Load(studyFile.c_str(), L"study", 0);
    if (!current)
        return;
    // Capture numbering goes on from the study's images.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ImageCounter", study.GetValueInt(L"imagecount", 0));
    if (!study.GetValueEntity(L"selected_application", false).IsValid()) {
        study.SetValue(L"exam_type", CEntityValue(lastExamType));
        study.SetValue(L"selected_application", CEntityValue(lastExamType));
    }
}

int CPatientLUT::Delete(const std::vector<int>& rows)
{
    if (rows.empty())
        return false;
    const CString question = rows.size() == 1 ? GetStr("patient.ondeletepatient")
                                              : GetStr("patient.ondeletepatients", static_cast<int>(rows.size()));
    const int answer = platform::gui::MessageBox(nullptr, question.str(), utilsOrvena::GetProductName().str(),
                                                 MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return false;
    std::set<std::wstring> folders;
    for (int row : rows) {
        const std::wstring folder = CreatePatientPath(GetValue(row, L"pid").text(), false);
        if (!folder.empty())
            folders.insert(folder);
    }
    Patient::DeletePatients(folders);
    return true;
}
