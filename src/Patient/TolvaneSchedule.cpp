/*
 * Fills the exam-sharing worklist table from a schedule file and works out the names and exam type
 * of its exams. ImportTolvaneSchedule empties the table, keeps a copy of the file, turns each
 * child element into a patient and a study record, and adds the pair to the table. The table is
 * reopened after the emptying and again after the filling, so that its consumers are told of both
 * states.
 */
#include "Patient/TolvaneSchedule.h"

#include "Patient/CTolvaneWorklistProvider.h"
#include "Patient/Patient.h"
#include "Patient/WorklistSources.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"
#include "platform/FileName.h"
#include "sysutil/sysutil.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

constexpr const wchar_t* kTolvaneAllRows = L"SELECT * FROM TolvaneWorklist_Index";
// Without the asynchronous bits the rows are in when Open returns.
constexpr int kTolvaneSynchronous = 1;

std::wstring tolvaneTrimmed(const std::wstring& text)
{
    return CString(text.c_str()).Trim().str();
}

// The schedule file's last write time in local time, as the copy's name
// gives it.
std::wstring tolvaneBackupName(const std::filesystem::path& schedule)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(schedule, error);
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t time = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&time, &local);
    wchar_t name[64] = {};
    std::wcsftime(name, 64, L"Schedule_%Y%m%d_%H%M%S.xml", &local);
    return name;
}

// Opens the table again with the statement it already has, so that a search in force still
// applies, or with all rows when it has none. The notice comes last because consumers should find
// the new rows in place.
void reopenTolvaneTable(CTolvaneWorklistLUT& table, int count)
{
    IndexStatement statement = table.GetSource();
    if (statement.empty())
        statement = {kTolvaneAllRows, {}};
    table.Open(statement, kTolvaneSynchronous);
    table.NotifyConsumers(count);
}

// A date that is missing or unreadable leaves the tag unset.
void setTolvaneDate(CEntity& record, const wchar_t* tag, const COleDateTime& date)
{
    if (date.GetStatus() == COleDateTime::valid)
        record.SetValueDateTime(tag, date, 1, 0, 1);
}

// The patient and study records of one scheduled exam.
void tolvaneRecords(const CEntity& exam, CEntity& patient, CEntity& study)
{
    const std::wstring pid = exam.GetAttribute(L"Patient_ID", L"");
    const TolvaneNames names =
        TolvaneExamNames(exam.GetAttribute(L"Patient_FirstName", L""), exam.GetAttribute(L"Patient_MiddleName", L""),
                         exam.GetAttribute(L"Patient_LastName", L""), exam.GetAttribute(L"Patient_Name", L""));
    // The schedule has one patient number, which serves as both MasterID and ID.
    patient.SetValue(L"MasterID", CEntityValue(pid.c_str()));
    patient.SetValue(L"ID", CEntityValue(pid.c_str()));
    patient.SetValue(L"Name", CEntityValue(names.full.c_str()));
    patient.SetValue(L"LastName", CEntityValue(names.last.c_str()));
    patient.SetValue(L"FirstName", CEntityValue(names.first.c_str()));
    patient.SetValue(L"Sex", CEntityValue(L"F"));
    setTolvaneDate(patient, L"DOB", exam.GetValueDateTime(L"DOB"));

    const std::wstring scheduled = exam.GetAttribute(L"Exam_Type", L"");
    const std::wstring examType = TolvaneExamType(scheduled);
    study.SetValue(L"exam_type", CEntityValue(examType.c_str()));
    // TolvaneExamType reduces the scheduled text to one of two types, so the text itself is kept
    // here.
    study.SetValue(L"exam_type_imported", CEntityValue(scheduled.c_str()));
    study.SetValue(L"selected_application", CEntityValue(examType.c_str()));
    study.SetValue(L"AccessionID", CEntityValue(exam.GetAttribute(L"Accession_ID", L"").c_str()));
    // The patient dialog keeps a scheduled accession as it is.
    study.GetValueEntity(L"AccessionID", false).SetAttribute(L"fixed", 1);
    setTolvaneDate(study, L"Start_Date", exam.GetValueDateTime(L"Start_Date"));
    const COleDateTime lmp = exam.GetValueDateTime(L"LMP");
    // Without a valid LMP, ob_info is left alone, so that the study does not name the LMP as the
    // origin of its dates.
    if (lmp.GetStatus() == COleDateTime::valid) {
        CEntity obInfo = study.GetValueEntity(L"ob_info", true);
        obInfo.SetValue(L"ga_and_edd_derived_from", CEntityValue(L"LMP"));
        setTolvaneDate(obInfo, L"lmp", lmp);
    }
}

} // namespace

TolvaneNames TolvaneExamNames(const std::wstring& first, const std::wstring& middle, const std::wstring& last,
                              const std::wstring& fullName)
{
    // One set attribute is enough to ignore the full name. Trimming removes the outer blanks that
    // an empty first or last name leaves.
    if (!first.empty() || !middle.empty() || !last.empty())
        return {first, middle, last, tolvaneTrimmed(first + L" " + middle + L" " + last)};
    TolvaneNames names{{}, {}, {}, fullName};
    const auto comma = fullName.find(L',');
    // "Lee, Ann Marie" gives last name Lee and first name Ann Marie; the middle name stays empty
    // and the full name keeps its comma.
    if (comma != std::wstring::npos) {
        names.last = fullName.substr(0, comma);
        names.first = CString(fullName.substr(comma + 1).c_str()).TrimLeft().str();
        return names;
    }
    std::wistringstream words(fullName);
    std::wstring word;
    // Words fill first, middle and last in that order. A fourth word goes into none of them but
    // remains in the full name.
    for (std::wstring* part : {&names.first, &names.middle, &names.last})
        if (words >> word)
            *part = word;
    // The last name is filled from the last word found: "Ann Lee" gives Lee, and "Ann" alone gives
    // Ann as first and last name.
    if (names.last.empty())
        names.last = names.middle.empty() ? names.first : names.middle;
    return names;
}

// The comparison is exact, so "ob", "OB 2" and an empty text all give Pelvic.
std::wstring TolvaneExamType(const std::wstring& scheduled)
{
    return scheduled == L"OB" ? L"OB 1st Trimester" : L"Pelvic";
}

int ImportTolvaneSchedule()
{
    namespace fs = std::filesystem;
    const std::shared_ptr<CTolvaneWorklistProvider> provider =
        std::dynamic_pointer_cast<CTolvaneWorklistProvider>(GetWorklistProvider());
    // The cast gives null when there is no provider or it belongs to another source, and the table
    // is then not touched.
    if (!provider)
        return 0;
    CTolvaneWorklistLUT& table = provider->GetTable();
    // Emptied before the file is looked for, so a missing schedule leaves an empty list instead of
    // the exams of an earlier import.
    table.DeleteAll();
    reopenTolvaneTable(table, 0);

    const fs::path folder = platform::toPath(sysutil::GetProfileStringW(Patient::kSettingsSection, L"ShadowPath", L""));
    const fs::path schedule = folder / "Schedule.xml";
    std::error_code error;
    // An empty ShadowPath must be tested for itself: the joined path would be a plain Schedule.xml
    // in the current directory.
    if (folder.empty() || !fs::is_regular_file(schedule, error))
        return 0;
    const fs::path backup = folder / ".backup";
    fs::create_directories(backup, error);
    // The name comes from the file's write time and not from the time of the import, so importing
    // an unchanged file again adds no further copy.
    const fs::path copy = backup / platform::toPath(tolvaneBackupName(schedule));
    // An earlier import of the same file kept its copy. That copy may be of
    // an earlier schedule written in the same second: the schedule itself
    // is read.
    fs::copy_file(schedule, copy, fs::copy_options::skip_existing, error);

    CEntity document;
    int imported = 0;
    if (document.Load(platform::fromPath(schedule).c_str(), L"worklist", 0) && document.IsValid()) {
        std::vector<CEntity> exams;
        document.GetChildElements(exams);
        for (const CEntity& exam : exams) {
            CEntity patient(L"patient");
            CEntity study(L"study");
            tolvaneRecords(exam, patient, study);
            table.AddRecord(patient, study);
            ++imported;
        }
    }
    // The rows were added after the table was last opened; opening it again brings them in, and
    // consumers receive the number of exams.
    reopenTolvaneTable(table, imported);
    return imported;
}
