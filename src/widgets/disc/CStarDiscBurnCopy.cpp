// Copying an export to a removable drive or a folder, and moving a
// prepared DICOMDIR folder there.
#include "widgets/disc/CStarDiscBurn.h"

#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/HiResTimer.h"
#include "foundation/osUtils.h"
#include "foundation/strUtil.h"
#include "platform/FileName.h"
#include "platform/ShellFileOperation.h"
#include "platform/Utf8.h"
#include "platform/WorkerThread.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "utility/FileSize.h"
#include "widgets/BurnPrompter.h"
#include "widgets/CFileQueue.h"
#include "widgets/FilePaths.h"
#include "widgets/IProgressDlg.h"
#include "widgets/MeasurementTable.h"
#include "widgets/StudyMediaPaths.h"

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

constexpr char kCopySource[] = "widgets/CStarDiscBurnCopy.cpp";
// Confirmations, error messages, the confirmation of new folders and the
// copying of security attributes suppressed.
constexpr unsigned short kDicomDirMoveFlags = 3600;

template <typename... Args>
void copyLog(int line, const wchar_t* format, Args... args)
{
    kvzLogger::kvzLogHelper(kCopySource, "CStarDiscBurn::Copy", line, kvzLogger::LOG_INFO, 0)(format, args...);
}

std::wstring joinedFolder(const std::wstring& destination, const std::wstring& relative)
{
    std::wstring folder = destination;
    for (const std::wstring& part : studymedia::components(relative))
        folder += (folder.empty() || folder.back() == L'/' ? L"" : L"/") + part;
    while (folder.size() > 1 && folder.back() == L'/')
        folder.pop_back();
    return folder;
}

// The path, cleaned, with the first occurrence of oldRoot replaced.
std::wstring copyReplaceRoot(const std::wstring& path, const std::wstring& oldRoot, const std::wstring& newRoot)
{
    std::wstring cleaned = strUtil::cleanFilePath(path);
    const size_t at = cleaned.find(oldRoot);
    if (at != std::wstring::npos)
        cleaned.replace(at, oldRoot.size(), newRoot);
    return cleaned;
}

} // namespace

CString CStarDiscBurn::WorkingCopy(const CString& path, int conversion, int privacy, CString& workFolder, int index,
                                   bool& failed)
{
    failed = false;
    if (!m_queue)
        return {};
    if (workFolder.IsEmpty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvz-export-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            failed = true;
            return {};
        }
        workFolder = CString(platform::fromUtf8(pattern));
    }
    // Each file gets a folder of its own: two studies' img1.png stay apart.
    const CString folder = widgetspath::withSeparator(workFolder) + CString(std::to_wstring(index));
    std::error_code made;
    std::filesystem::create_directories(platform::toPath(folder.str()), made);
    return m_queue->ConvertImage(path, folder, conversion, privacy, &failed);
}

bool CStarDiscBurn::SendToRemovable(CProgressCtrl* progress, const CString& destination, int conversion,
                                    int useTemplate, const CString& folderTemplate, const CString& storeRoot,
                                    int privacy, const CString& oldRoot)
{
    PreBurn(progress, privacy);
    auto thread = std::make_unique<platform::WorkerThread>(
        [this, destination, conversion, useTemplate, folderTemplate, storeRoot, privacy, oldRoot]() -> unsigned {
            const bool success = Copy(destination, conversion, useTemplate, folderTemplate, storeRoot, privacy, oldRoot);
            m_progress->Done(success, {});
            return 0;
        },
        platform::WorkerThread::kPriorityNormal);
    return RunProgressDialog(destination, std::move(thread));
}

bool CStarDiscBurn::Copy(const CString& destination, int conversion, int useTemplate, const CString& folderTemplate,
                         const CString& storeRoot, int privacy, const CString& oldRoot)
{
    HiResTimer timer;
    timer.start();
    std::wstring privacyName;
    std::wstring rootNoDrive;
    // A store at a drive's root has no folder to look for.
    const studymedia::DrivePath store = studymedia::splitDrive(storeRoot.str());
    if (!storeRoot.IsEmpty() && !studymedia::components(store.rest).empty()) {
        privacyName = studymedia::privacyName(Now());
        rootNoDrive = store.rest;
        while (!rootNoDrive.empty() && (rootNoDrive.back() == L'/' || rootNoDrive.back() == L'\\'))
            rootNoDrive.pop_back();
    }
    const int size = m_queue ? m_queue->GetSize() : 0;
    if (m_progress)
        m_progress->SetProgress(0, size);

    std::vector<CopyPair> pairs;
    std::vector<std::wstring> folders;
    CString workFolder;
    bool cancelled = false;
    bool result = true;
    uint64_t needed = 0;
    const std::wstring target = destination.str();
    const std::wstring cleanedOldRoot = oldRoot.IsEmpty() ? std::wstring() : strUtil::cleanFilePath(oldRoot.str());
    const std::wstring cleanedTemplate = strUtil::cleanFilePath(folderTemplate.str());

    for (int index = 0; index < size; ++index) {
        if (m_progress && m_progress->IsCancelled()) {
            cancelled = true;
            break;
        }
        const CString path = m_queue->GetAt(index);
        if (m_progress) {
            m_progress->SetProgress(index, size);
            m_progress->SetText(2, widgetspath::fileName(path));
        }
        const std::wstring lowered = studymedia::lower(path.str());
        const std::wstring extension = studymedia::extensionOf(lowered);
        const bool png = extension == L"png";
        const bool video = extension == L"avi";
        const bool report = studymedia::endsWith(lowered, L"rpt.xml");
        const bool worksheet = lowered.find(L"worksheet.xml") != std::wstring::npos;
        const bool patientRecord = lowered.find(L"patient.xml") != std::wstring::npos;
        const bool studyRecord = lowered.find(L"study.xml") != std::wstring::npos;
        if (extension == L"pdf" || (privacy && (report || worksheet || patientRecord || studyRecord)))
            continue;
        if (std::filesystem::is_directory(platform::toPath(path.str()))) {
            copyLog(__LINE__, L"Failed to copy from '%s' to '%s'\n", (path + L"/*.*").str().c_str(),
                    destination.str().c_str());
            result = false;
            continue;
        }

        CString source = path;
        if ((png && (conversion != 0 || privacy)) || (video && conversion == 4)) {
            bool failed = false;
            const CString copy = WorkingCopy(path, conversion, privacy, workFolder, index, failed);
            if (failed && copy.IsEmpty()) {
                copyLog(__LINE__, L"%s could not be prepared and is not copied\n", path.str().c_str());
                result = false;
                continue;
            }
            if (!copy.IsEmpty())
                source = copy;
        } else if (report && !privacy) {
            const CString pdf = studymedia::reportPdf(path);
            if (widgetspath::isFile(pdf))
                source = pdf;
        }
        const std::wstring sourceExtension = studymedia::extensionOf(source.str());

        std::wstring relative = studymedia::splitDrive(path.str()).rest;
        const size_t lastSeparator = relative.find_last_of(L"/\\");
        relative = lastSeparator == std::wstring::npos ? std::wstring() : relative.substr(0, lastSeparator);
        if (useTemplate) {
            if (sourceExtension.find(L"xml") != std::wstring::npos)
                continue;
            if (oldRoot.IsEmpty()) {
                CString named = folderTemplate;
                named.Replace(L"{PATID}", studymedia::patientIdOf(path));
                named.Replace(L"{SYSID}", CString(sysutil::GetProfileStringW(L"System", L"SerialNumber", L"99999999")));
                relative = named.str();
            }
        }
        if (privacy && !rootNoDrive.empty())
            relative = studymedia::renamePatientFolder(relative, rootNoDrive, privacyName);

        std::wstring folder = joinedFolder(target, relative);
        std::wstring targetPath = folder + L"/" + studymedia::baseNameOf(path.str())
            + (sourceExtension.empty() ? L"" : L"." + sourceExtension);
        if (!cleanedOldRoot.empty()) {
            // The folder moves with the file, so the file has a folder to land in.
            folder = copyReplaceRoot(folder, cleanedOldRoot, cleanedTemplate);
            targetPath = copyReplaceRoot(targetPath, cleanedOldRoot, cleanedTemplate);
        }
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
        pairs.push_back({source, CString(targetPath)});
        needed += studymedia::fileBytes(source);

        const std::wstring queuedName = studymedia::lower(widgetspath::fileName(path).str());
        if (!useTemplate && queuedName == L"study.xml") {
            const std::wstring tableFolder = targetPath.substr(0, targetPath.find_last_of(L'/'));
            osUtils::CreateDirectoryW(tableFolder);
            measurementtable::Write(path, studymedia::patientIdOf(path), CString(tableFolder + L"/measurements.csv"));
        }
    }
    timer.end();
    copyLog(__LINE__, L"Preparing files took %.3lf seconds\n", timer.getLastTime() / 1000.0);

    timer.start();
    const kvz::FileSize freeSpace = kvz::FileSize::freeSpace(destination.str());
    const kvz::FileSize neededSpace(needed);
    if (!freeSpace.isValid()) {
        kvzLogger::kvzLogHelper(kCopySource, "CStarDiscBurn::Copy", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Unable to check drive space for drive %s", destination.str().c_str());
    } else if (neededSpace > freeSpace) {
        m_prompter->Show(m_hParentWnd,
                         GetStr("widgets.burn.removablefreespaceerrormsg", destination, destination,
                                freeSpace.round(kvz::FileSize::MB), neededSpace.round(kvz::FileSize::MB)),
                         GetStr("widgets.burn.nomediamsgtitle"), MB_SYSTEMMODAL | MB_ICONERROR);
        if (!workFolder.IsEmpty())
            utilsOrvena::RemoveDirectoryW(workFolder.str().c_str(), 1);
        return false;
    }
    timer.end();
    copyLog(__LINE__, L"Calculating file size took %.3lf seconds\n", timer.getLastTime() / 1000.0);

    timer.start();
    if (cancelled) {
        result = false;
    } else if (!pairs.empty()) {
        for (const std::wstring& folder : folders)
            osUtils::CreateDirectoryW(folder);
        const int count = static_cast<int>(pairs.size());
        for (int index = 0; index < count; ++index) {
            if (m_progress && m_progress->IsCancelled()) {
                result = false;
                break;
            }
            if (m_progress) {
                m_progress->SetProgress(index, count);
                m_progress->SetText(2, widgetspath::fileName(pairs[index].source));
            }
            if (!studymedia::copyOver(pairs[index].source, pairs[index].target)) {
                copyLog(__LINE__, L"Failed to copy from '%s' to '%s'\n", pairs[index].source.str().c_str(),
                        pairs[index].target.str().c_str());
                result = false;
            }
        }
    }
    timer.end();
    copyLog(__LINE__, L"Copying files took %.3lf seconds\n", timer.getLastTime() / 1000.0);

    timer.start();
    if (m_queue)
        m_queue->RemoveConvertedFiles();
    if (!workFolder.IsEmpty())
        utilsOrvena::RemoveDirectoryW(workFolder.str().c_str(), 1);
    timer.end();
    copyLog(__LINE__, L"Cleaning up took %lf seconds\n", timer.getLastTime() / 1000.0);
    copyLog(__LINE__, L"Totally took %lf seconds\n", timer.getTotalTime() / 1000.0);
    return result;
}

void CStarDiscBurn::copyFile(const CString& source, CString target)
{
    if (widgetspath::isFile(source) && studymedia::copyOver(source, target))
        return;
    copyLog(__LINE__, L"Failed to copy from '%s' to '%s'\n", source.str().c_str(), target.str().c_str());
}

int CStarDiscBurn::SendDicomDirToRemovable(const CString& source, const CString& destination, HWND messageOwner,
                                           HWND shellOwner)
{
    HiResTimer timer;
    timer.start();
    const kvz::FileSize needed(static_cast<unsigned long long>(std::max<int64_t>(0, utilsOrvena::GetDirectorySize(source))));
    const kvz::FileSize freeSpace = kvz::FileSize::freeSpace(destination.str());
    if (freeSpace.isValid() && needed > freeSpace) {
        m_prompter->Show(messageOwner,
                         GetStr("widgets.burn.removablefreespaceerrormsg", destination, destination,
                                freeSpace.round(kvz::FileSize::MB), needed.round(kvz::FileSize::MB)),
                         GetStr("widgets.burn.nomediamsgtitle"), MB_SYSTEMMODAL | MB_ICONERROR);
        return 0;
    }
    const CString title = GetStr("widgets.burn.progressTransfer");
    const int moved = utilsOrvena::SHFileOperationW(FO_MOVE, source.str().c_str(), destination.str().c_str(), 0,
                                                    kDicomDirMoveFlags, shellOwner, title.str().c_str(), nullptr);
    timer.end();
    copyLog(__LINE__, L"Moving files took %.3lf seconds\n", timer.getLastTime() / 1000.0);
    return moved;
}
