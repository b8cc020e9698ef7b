#include "Patient/ExportFiles.h"
#include "Patient/ExportThreads.h"
#include "Patient/Patient.h"

#include "commonui/BalloonMessageService.h"
#include "commonui/CStatusFtpTransfer.h"
#include "commonui/LocalizedText.h"
#include "platform/DateTime.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"
#include "platform/WorkerThread.h"
#include "platform/net/DataProtection.h"
#include "platform/net/FtpSession.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kUploadTries = 3;
constexpr int kStudyLoadTries = 3;

#define KVZ_UPLOAD_LOG(level) kvzLogger::kvzLogHelper(__FILE__, "Patient::FTPTransferThread", __LINE__, level, 0)

void uploadBalloon(BalloonMessageService::MsgType type, const char* textKey)
{
    const CString title = GetStr("balloon.ftptransfer.header");
    const CString text = GetStr(textKey);
    BalloonMessageService(__FILE__, "Patient::FTPTransferThread", __LINE__, false, type)(
        static_cast<const wchar_t*>(title), L"%s", text);
}

std::wstring lowerExtension(const fs::path& file)
{
    std::wstring extension = file.extension().wstring();
    if (!extension.empty())
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension;
}

bool isUploaded(const fs::path& file)
{
    const std::wstring extension = lowerExtension(file);
    return extension == L"png" || extension == L"jpg" || extension == L"xml";
}

struct UploadSettings {
    std::string server;
    std::string user;
    std::string password;
    int port = 21;
};

UploadSettings readUploadSettings()
{
    UploadSettings settings;
    settings.server = platform::toUtf8(sysutil::GetProfileStringW(Patient::kSettingsSection, L"FTPServer", L""));
    settings.user = platform::toUtf8(sysutil::GetProfileStringW(Patient::kSettingsSection, L"FTPUsername", L""));
    settings.password = platform::toUtf8(Patient::GetFTPPassword());
    settings.port = sysutil::GetProfileIntW(Patient::kSettingsSection, L"FTPPort", 21);
    return settings;
}

void putLogged(platform::FtpSession& session, const fs::path& local, const std::wstring& name)
{
    KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP uploading file '%s'", name.c_str());
    const int code = session.putFile(local.string(), platform::toUtf8(name));
    if (code != 0)
        KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP uploading file failed with error %d", code);
}

int enterCreated(platform::FtpSession& session, const std::wstring& name)
{
    KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP creating folder '%s'", name.c_str());
    const std::string component = platform::toUtf8(SafePathComponent(name));
    if (component.empty())
        return 0;
    const int code = session.createDirectory(component);
    session.enterDirectory(component);
    return code;
}

// One attempt after the connection: 0 uploaded, 1 stop without retry, or
// the network code of the failure.
int uploadStudy(platform::FtpSession& session, const fs::path& folder, const CEntity& study)
{
    CStatusFtpTransfer::setState(true);
    const fs::path patientRecord = folder.parent_path() / "patient.xml";
    const SYSTEMTIME now = COleDateTime::GetLocalTime();
    const std::wstring suffix = platform::wformat(L"-%02d-%02d-%02d", now.wHour, now.wMinute, now.wSecond);
    const CEntity patient(patientRecord.wstring().c_str(), 0);
    const std::wstring masterId = patient.IsValid() ? patient.GetValueString(L"MasterID", L"") : std::wstring();
    KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP preparing to upload patient '%s'", folder.wstring().c_str());

    const std::wstring email = study.GetValueString(L"operator_email", L"");
    if (email.empty()) {
        KVZ_UPLOAD_LOG(kvzLogger::LOG_WARN)(L"FTP operator email not found. Exiting thread.");
        uploadBalloon(BalloonMessageService::eWarning, "balloon.operatoremailmissing.msg");
        return 1;
    }
    enterCreated(session, email);
    enterCreated(session, masterId);
    putLogged(session, patientRecord, L"patient.xml");
    enterCreated(session, folder.filename().wstring() + suffix);

    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error) || !isUploaded(entry.path()))
            continue;
        putLogged(session, entry.path(), entry.path().filename().wstring());
    }
    const fs::path end = folder / "end.xml";
    std::ofstream(end).close();
    const int endCode = session.putFile(end.string(), "end.xml");
    KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP uploading file 'end.xml'");
    if (endCode != 0)
        KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP uploading file failed with error %d", endCode);
    fs::remove(end, error);
    return 0;
}

} // namespace

std::wstring Patient::FTPErrorText(int code)
{
    using platform::FtpSession;
    switch (code) {
    case FtpSession::kInvalidParameter:
        return GetStr("internet.ftp.invalid").str();
    case FtpSession::kTimeout:
        return GetStr("internet.ftp.timeout").str();
    case FtpSession::kNameNotResolved:
        return GetStr("internet.ftp.notresolved").str();
    case FtpSession::kIncorrectUserName:
        return GetStr("internet.ftp.incorrectusername").str();
    case FtpSession::kIncorrectPassword:
        return GetStr("internet.ftp.incorrectpassword").str();
    case FtpSession::kLoginFailure:
        return GetStr("internet.ftp.loginfailure").str();
    case FtpSession::kCannotConnect:
        return GetStr("internet.ftp.cannotconnect").str();
    case FtpSession::kTransferInProgress:
        return GetStr("internet.ftp.transferinprogress").str();
    case FtpSession::kConnectionDropped:
        return GetStr("internet.ftp.dropped").str();
    case FtpSession::kNoPassiveMode:
        return GetStr("internet.ftp.nopassivemode").str();
    default:
        return GetStr("internet.ftp.unknown").str();
    }
}

std::wstring Patient::GetFTPPassword()
{
    const std::wstring stored = sysutil::GetProfileStringW(kSettingsSection, L"FTPPassword", L"");
    return platform::DataProtection::unprotect(stored).value_or(std::wstring());
}

bool Patient::SetFTPPassword(const std::wstring& password)
{
    const auto stored = platform::DataProtection::protect(password);
    if (!stored)
        return false;
    sysutil::WriteProfileStringW(kSettingsSection, L"FTPPassword", stored->c_str());
    return true;
}

int Patient::TransferExamFTP(const std::wstring& folder)
{
    if (!sysutil::GetProfileIntW(kSettingsSection, L"Carrowlink", 0))
        return 0;
    ExportThreads::start([folder] { return FTPTransferThread(folder); }, platform::WorkerThread::kPriorityNormal);
    return 1;
}

unsigned Patient::FTPTransferThread(const std::wstring& folderText)
{
    KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"Starting FTP thread...");
    const fs::path folder(kvzLogger::checkPath(__FILE__, __func__, __LINE__, folderText.c_str()));
    const std::wstring studyFile = (folder / "study.xml").wstring();
    CEntity study;
    for (int tries = 1; !study.IsValid(); ++tries) {
        study = CEntity(studyFile.c_str(), 0);
        if (study.IsValid())
            break;
        if (tries == kStudyLoadTries) {
            KVZ_UPLOAD_LOG(kvzLogger::LOG_WARN)(L"FTP failed to open '%s'. Exiting thread.", studyFile.c_str());
            uploadBalloon(BalloonMessageService::eWarning, "balloon.ftpfailedopenstudy.msg");
            return 1;
        }
        KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP failed to open '%s'. retrying...", studyFile.c_str());
    }

    const UploadSettings settings = readUploadSettings();
    const std::wstring server = platform::fromUtf8(settings.server);
    for (int attempt = 0; attempt < kUploadTries; ++attempt) {
        KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP Connecting to '%s'...", server.c_str());
        platform::FtpSession session;
        int code = session.connect(settings.server, static_cast<std::uint16_t>(settings.port), settings.user,
                                   settings.password);
        if (code == 0) {
            code = uploadStudy(session, folder, study);
            if (code == 0)
                KVZ_UPLOAD_LOG(kvzLogger::LOG_INFO)(L"FTP closing connection with '%s'...", server.c_str());
            session.close();
            CStatusFtpTransfer::setState(false);
            if (code == 0) {
                uploadBalloon(BalloonMessageService::eInformation, "balloon.carrowlinksuccessful.msg");
                return 0;
            }
            if (code == 1)
                return 1;
        }
        KVZ_UPLOAD_LOG(kvzLogger::LOG_WARN)(L"FTP Operation Failed. %s (%d)", FTPErrorText(code).c_str(), code);
        uploadBalloon(BalloonMessageService::eWarning, "balloon.carrowlinkuploadfailed.msg");
        CStatusFtpTransfer::setState(false);
    }
    return 1;
}
