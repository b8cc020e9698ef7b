/*
 * Builds the base name of a capture, moves older name settings to their present place and checks
 * the study files of a folder tree. GetFileName joins a format number, the patient's MasterID, the
 * clock and the stage name. MigrateReg splits the older single number into the two values
 * GetFileName reads, so an older choice counts once it has run.
 */
#include "Patient/Patient.h"

#include "commonui/BalloonMessageService.h"
#include "commonui/CStageName.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/FileName.h"
#include "platform/WideFormat.h"
#include "sysutil/sysutil.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kCaptureSection = L"Settings\\Capture";

// Hyphens replace the colons, which Windows does not allow in a file name: 9:05:07 gives 09-05-07.
std::wstring captureTime(const SYSTEMTIME& now)
{
    return platform::wformat(L"%02d-%02d-%02d", now.wHour, now.wMinute, now.wSecond);
}

std::wstring captureBase(int format, const SYSTEMTIME& now)
{
    switch (format) {
    case 0:
        return captureTime(now);
    case 1:
        return platform::wformat(L"%s_%s", Patient::GetPatient().GetValueString(L"MasterID").c_str(),
                                 captureTime(now).c_str());
    case 2: {
        const std::wstring stamp =
            platform::wformat(L"%02d-%02d-%04d_%s", now.wMonth, now.wDay, now.wYear, captureTime(now).c_str());
        return platform::wformat(L"%s_%s", Patient::GetPatient().GetValueString(L"MasterID").c_str(), stamp.c_str());
    }
    // Other numbers, 3 among them, give no base, which leaves GetFileName with the stage name
    // alone.
    default:
        return {};
    }
}

} // namespace

std::wstring Patient::GetFileName()
{
    const SYSTEMTIME now = COleDateTime::GetLocalTime();
    std::wstring name = captureBase(sysutil::GetProfileIntW(kCaptureSection, L"FileNameFormat", 0), now);
    if (CStageName::IsEnabled() && sysutil::GetProfileIntW(kCaptureSection, L"FileNameAppendStage", 1)) {
        if (!name.empty())
            name += L"_";
        name += CStageName::GetCurrent().str();
    }
    // Reached when the format gives no base and the stage is off or empty; the time already read
    // above then serves as the name.
    if (name.empty()) {
        const CString title = GetStr("balloon.filenameformat.header");
        const CString text = GetStr("balloon.filenameformat.emptystagename");
        BalloonMessageService(__FILE__, __func__, __LINE__, true, BalloonMessageService::eError)(
            static_cast<const wchar_t*>(title), L"%s", text);
        name = captureTime(now);
    }
    return name;
}

void Patient::MigrateReg()
{
    const int old = sysutil::GetProfileIntW(Patient::kSettingsSection, L"FileNameFormat", -1);
    if (old == -1)
        return;
    if (old >= 0 && old <= 3) {
        sysutil::WriteProfileInt(kCaptureSection, L"FileNameFormat", old);
    } else if (old >= 4 && old <= 7) {
        // 4 becomes 0, 5 and 6 become 1, and 7 becomes 2.
        sysutil::WriteProfileInt(kCaptureSection, L"FileNameFormat", old == 4 ? 0 : old == 7 ? 2 : 1);
        sysutil::WriteProfileInt(kCaptureSection, L"FileNameAppendStage", 1);
    }
    // With the old value gone, a later call returns at the -1 test and cannot overwrite newer
    // choices.
    sysutil::DeleteProfileValue(Patient::kSettingsSection, L"FileNameFormat");
}

void Patient::ValidateStudies(const std::wstring& folder, bool autoFix, const std::wstring& log)
{
    platform::wprint(L"Validating studies in %s [auto fix %d]...\n", folder.c_str(), autoFix ? 1 : 0);
    // Local to each call, so an error in a nested folder does not end the walk of its parent.
    std::error_code error;
    for (fs::directory_iterator it(platform::toPath(folder), error), end; !error && it != end; it.increment(error)) {
        const std::wstring path = platform::fromPath(it->path());
        if (it->is_directory(error))
            ValidateStudies(path, autoFix, log);
        else if (path.find(L"study.xml") != std::wstring::npos)
            utilsOrvena::ValidateStudy(CString(path), autoFix, CString(log));
    }
}
