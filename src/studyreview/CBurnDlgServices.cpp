// The destinations of the export dialog that hand the queue to other
// services: exam sharing, the reporting-system store, the e-health upload
// and the system printers.
#include "studyreview/CBurnDlg.h"

#include "Patient/CPandavoStore.h"
#include "Patient/Patient.h"
#include "commonui/CStatusFtpTransfer.h"
#include "commonui/LocalizedText.h"
#include "platform/FileName.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/MessageBox.h"
#include "studyreview/IImagePrinter.h"
#include "sysutil/sysutil.h"
#include "widgets/CFileQueue.h"
#include "widgets/CShellPidl.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace burnservices {

constexpr const wchar_t* kPatientSection = L"Settings\\Patient";
constexpr const wchar_t* kTolvane = L"Tolvane";
constexpr const wchar_t* kPandavo = L"Pandavo";

// The text with every occurrence of the part taken out.
std::wstring without(std::wstring text, const std::wstring& part)
{
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

bool contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

void addFolder(std::set<CShellPidl>& folders, const std::wstring& path)
{
    CShellPidl folder(path.c_str(), nullptr);
    if (!folder.GetPath().IsEmpty())
        folders.insert(folder);
}

// The entries of a folder in name order, as the folder search lists them.
std::vector<std::filesystem::directory_entry> entriesOf(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

// Every file below the folder, sub-folders included. Links are not
// followed: a link to a folder above would never end.
void filesBelow(const std::filesystem::path& folder, std::vector<CString>& files)
{
    for (const auto& entry : entriesOf(folder)) {
        std::error_code error;
        if (entry.is_symlink(error)) {
            if (!std::filesystem::is_directory(entry.path(), error))
                files.push_back(CString(platform::fromPath(entry.path()).c_str()));
            continue;
        }
        if (entry.is_directory(error))
            filesBelow(entry.path(), files);
        else
            files.push_back(CString(platform::fromPath(entry.path()).c_str()));
    }
}

} // namespace burnservices

void CBurnDlg::readSharingSettings()
{
    const wchar_t* section = burnservices::kPatientSection;
    m_shadowPath = sysutil::GetProfileStringW(section, L"ShadowPath", L"");
    m_enableTolvane = sysutil::GetProfileIntW(section, L"EnableTolvane", 0);
    m_enableExamSharing = m_enableTolvane ? 0 : sysutil::GetProfileIntW(section, L"EnableExamSharing", 0);
    m_useMirvanePid = sysutil::GetProfileIntW(section, L"UseMirvanePid", 0);
    m_examSharingVendor = sysutil::GetProfileStringW(section, L"ExamSharingVendor", burnservices::kTolvane);
    m_carrowlink = sysutil::GetProfileIntW(section, L"Carrowlink", 0);
    m_pandavoEnabled = CPandavoStore::IsEnabled();
}

void CBurnDlg::addServiceEntries()
{
    readSharingSettings();
    if (m_pImagePrinter)
        for (const std::wstring& printer : platform::GetPrinters()->names())
            addEntry(printer, kPrinterCode);
    if (m_pandavoEnabled)
        addEntry(burnservices::kPandavo, kPandavoCode);
    if (!m_shadowPath.empty() && (m_enableTolvane || m_enableExamSharing) && !m_useMirvanePid) {
        const std::wstring text = m_examSharingVendor == burnservices::kTolvane
                                      ? m_examSharingVendor
                                      : GetStr("studyreview.burndlg.examsharingtitle", m_examSharingVendor).str();
        addEntry(text, kSharingCode);
    }
    if (m_carrowlink)
        addEntry(L"Carrowlink", kCarrowlinkCode);
}

std::vector<CString> CBurnDlg::collectStudyFolders() const
{
    std::set<CShellPidl> folders;
    for (int i = 0; m_pBurner->m_queue && i < m_pBurner->m_queue->GetSize(); ++i) {
        const std::wstring path = m_pBurner->m_queue->GetAt(i).str();
        if (burnservices::contains(path, L"patient.xml")) {
            const std::filesystem::path patient = platform::toPath(burnservices::without(path, L"patient.xml"));
            for (const auto& entry : burnservices::entriesOf(patient)) {
                std::error_code error;
                const std::wstring name = platform::fromPath(entry.path().filename());
                if (entry.is_directory(error) && name != L"." && name != L"..")
                    burnservices::addFolder(folders, platform::fromPath(entry.path()));
            }
        } else if (burnservices::contains(path, L"study.xml")) {
            burnservices::addFolder(folders, burnservices::without(path, L"study.xml"));
        }
    }
    std::vector<CString> list;
    for (const CShellPidl& folder : folders)
        list.push_back(folder.GetPath());
    return list;
}

void CBurnDlg::reportExamExport(bool copied, const CString& vendor)
{
    if (copied)
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.burndlg.examexportcomplete", vendor).str(), L"",
                                  MB_OK | MB_ICONINFORMATION);
    else
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.burndlg.examexportfailed", vendor).str(), L"",
                                  MB_OK | MB_ICONWARNING);
}

void CBurnDlg::sendToExamSharing()
{
    const std::vector<CString> folders = collectStudyFolders();
    const CString vendor(
        sysutil::GetProfileStringW(burnservices::kPatientSection, L"ExamSharingVendor", burnservices::kTolvane).c_str());
    std::vector<std::wstring> paths;
    for (const CString& folder : folders)
        paths.push_back(folder.str());
    reportExamExport(Patient::CopyTolvaneFiles(paths) != 0, vendor);
}

void CBurnDlg::sendToPandavo()
{
    std::vector<std::wstring> paths;
    for (const CString& folder : collectStudyFolders())
        paths.push_back(folder.str());
    reportExamExport(Patient::CopyPandavoFiles(paths) != 0, CString(burnservices::kPandavo));
}

void CBurnDlg::sendToCarrowlink()
{
    if (CStatusFtpTransfer::isTransferring()) {
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.ftptransferinprogress").str(), L"", MB_OK);
        return;
    }
    for (int i = 0; m_pBurner->m_queue && i < m_pBurner->m_queue->GetSize(); ++i) {
        const std::wstring path = m_pBurner->m_queue->GetAt(i).str();
        if (!burnservices::contains(path, L"study.xml"))
            continue;
        std::wstring folder = burnservices::without(path, L"study.xml");
        while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\'))
            folder.pop_back();
        Patient::TransferExamFTP(folder);
        return;
    }
}

void CBurnDlg::sendToPrinter(int selected)
{
    if (!m_pImagePrinter)
        return;
    std::vector<CString> files;
    for (int i = 0; m_pBurner->m_queue && i < m_pBurner->m_queue->GetSize(); ++i) {
        const CString path = m_pBurner->m_queue->GetAt(i);
        std::error_code error;
        const std::filesystem::path native = platform::toPath(path.str());
        if (std::filesystem::is_directory(std::filesystem::symlink_status(native, error)))
            burnservices::filesBelow(native, files);
        else
            files.push_back(path);
    }
    const CString printer(m_destinations.GetItemText(selected, 0).c_str());
    m_pImagePrinter->PrintImages(files, printer);
    platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.burndlg.printcomplete").str(), L"",
                              MB_OK | MB_ICONINFORMATION);
}
