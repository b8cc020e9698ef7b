#include "commonui/utilsOrvena.h"

#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "platform/ShellFileOperation.h"
#include "platform/SystemTime.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::wstring> studyIdParts(const std::wstring& id)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= id.size()) {
        size_t end = id.find(L'-', start);
        if (end == std::wstring::npos)
            end = id.size();
        if (end > start)
            parts.push_back(id.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The leading decimal number; 0 for text that starts with none.
int leadingNumber(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

bool isImageOrCine(const fs::path& file)
{
    std::wstring extension = platform::fromPath(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t ch) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch))); });
    for (const wchar_t* known : {L".png", L".jpg", L".avi", L".mpg", L".raw", L".vol", L".rf"})
        if (extension == known)
            return true;
    return false;
}

int countImagesAndCines(const fs::path& studyFolder)
{
    int count = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(studyFolder, error))
        if (entry.is_regular_file(error) && isImageOrCine(entry.path()))
            ++count;
    return count;
}

const wchar_t* outcome(int written)
{
    return written ? L"success" : L"failed";
}

COleDateTime now()
{
    const SYSTEMTIME time = platform::GetLocalTime();
    return COleDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

// The date of the study id with the current time of day; now when the id
// holds no date.
COleDateTime repairedDate(const COleDateTime& idDate)
{
    const COleDateTime current = now();
    if (idDate.GetStatus() != COleDateTime::valid || idDate.GetDays() == 0.0)
        return current;
    return COleDateTime(idDate.GetYear(), idDate.GetMonth(), idDate.GetDay(), current.GetHour(), current.GetMinute(),
                        current.GetSecond());
}

} // namespace

bool utilsOrvena::ParseStudyID(const CString& id, COleDateTime& date, CString& examType)
{
    const std::vector<std::wstring> parts = studyIdParts(id.str());
    if (parts.size() < 4)
        return false;
    examType = parts[3];
    const int month = leadingNumber(parts[0]);
    const int day = leadingNumber(parts[1]);
    const int year = leadingNumber(parts[2]);
    date.SetDateTime(year, month, day, 0, 0, 0);
    const bool valid = date.GetStatus() == COleDateTime::valid && date.GetYear() == year && date.GetMonth() == month
        && date.GetDay() == day && date.GetHour() == 0 && date.GetMinute() == 0 && date.GetSecond() == 0;
    date.SetStatus(valid ? COleDateTime::valid : COleDateTime::invalid);
    return valid;
}

bool utilsOrvena::ValidateStudy(const CString& studyFile, bool fix, const CString& backupFolder)
{
    bool changed = false;
    if (studyFile.Find(L"study.xml") < 0)
        return false;
    const wchar_t* path = studyFile;
    const fs::path file = platform::toPath(studyFile.str());

    CEntity study(path, 0);
    if (!study.IsValid()) {
        study.Load(path, L"study", 0);
        if (!study.IsValid())
            return true;
        platform::wprint(L"\tStudy file %s is missing.\n", path);
        changed = true;
    }

    if (study.GetValueString(L"ID").empty()) {
        platform::wprint(L"\tMandatory study ID is absent in %s.\n", path);
        if (fix) {
            platform::wprint(L"\t\tAuto fixing study ID for %s:\n", path);
            const std::wstring folderName = platform::fromPath(file.parent_path().filename());
            const int written = study.SetValue(L"ID", CEntityValue(folderName));
            platform::wprint(L"\t\tSet study ID to %s: %s\n", folderName.c_str(), outcome(written));
            changed = true;
        }
    }

    COleDateTime idDate;
    CString idExamType;
    const std::wstring id = study.GetValueString(L"ID");
    if (!id.empty())
        ParseStudyID(id, idDate, idExamType);

    if (study.GetValueDateTime(L"time").GetStatus() != COleDateTime::valid) {
        platform::wprint(L"\tMandatory study date is absent in %s.\n", path);
        if (fix) {
            platform::wprint(L"\t\tAuto fixing study date for %s:\n", path);
            const COleDateTime date = repairedDate(idDate);
            const int written = study.SetValueDateTime(L"time", date, 1, 1, 1);
            platform::wprint(L"\t\tSet study date to %s: %s\n", date.FormatDate().c_str(), outcome(written));
            changed = true;
        }
    }

    if (study.GetValueString(L"exam_type").empty()) {
        platform::wprint(L"\tMandatory exam type is absent in %s.\n", path);
        if (fix) {
            platform::wprint(L"\t\tAuto fixing exam type for %s:\n", path);
            const CString examType = idExamType.IsEmpty() ? CString(L"Generic") : idExamType;
            const int written = study.SetValue(L"exam_type", CEntityValue(examType.str()));
            platform::wprint(L"\t\tSet exam type to %s: %s\n", static_cast<const wchar_t*>(examType),
                             outcome(written));
            changed = true;
        }
    }

    if (study.GetValueInt(L"imagecount", 0) == 0) {
        const int count = countImagesAndCines(file.parent_path());
        if (fix && count > 0) {
            platform::wprint(L"\t\tAuto fixing image count to %d for %s\n", count, path);
            study.SetValue(L"imagecount", count);
            changed = true;
        }
    }

    if (changed && fix) {
        std::error_code error;
        if (!backupFolder.IsEmpty() && fs::exists(platform::toPath(backupFolder.str()), error)) {
            const std::wstring patientFolder = platform::fromPath(file.parent_path().parent_path());
            SHFileOperationW(FO_COPY, patientFolder.c_str(), backupFolder, 1, FOF_NOCOPYSECURITYATTRIBS, nullptr,
                             L"", nullptr);
        }
        study.Delete(L"/study/SeriesInstanceID");
        study.Delete(L"/study/InstanceID");
        study.Save();
    }
    return changed;
}
