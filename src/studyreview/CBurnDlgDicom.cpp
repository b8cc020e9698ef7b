// The DICOM destinations of the export dialog: the DICOMDIR profile box,
// the DICOMDIR file set made before a burn or drive copy, the device choice
// and the hand-over to the storage and print services.
#include "studyreview/CBurnDlg.h"

#include "commonui/LocalizedText.h"
#include "dicom/CDcmDeviceManager.h"
#include "dicom/CDicomBase.h"
#include "dicom/CDicomDir.h"
#include "dicom/CDicomPrint.h"
#include "dicom/CDicomStore.h"
#include "dicom/DicomSendRequest.h"
#include "foundation/HiResTimer.h"
#include "platform/ThreadMessage.h"
#include "platform/gui/CWaitCursor.h"
#include "platform/gui/MessageBox.h"
#include "studyreview/CDcmDeviceDlg.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "widgets/CFileQueue.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <algorithm>
#include <string>

namespace burndicom {

constexpr const wchar_t* kPatientSection = L"Settings\\Patient";

struct DicomDirProfile {
    const char* key;
    E_DicomDirAppProfile value;
    bool forWriters;
    bool forDrives;
};
constexpr DicomDirProfile kDicomDirProfiles[] = {
    {"dicom.dicomdir.applicationprofile.generalpurpose", EDDAP_GeneralPurpose, true, false},
    {"dicom.dicomdir.applicationprofile.generalpurposedvd", EDDAP_GeneralPurposeDVD, true, false},
    {"dicom.dicomdir.applicationprofile.usbflash", EDDAP_USBFlash, false, true},
    {"dicom.dicomdir.applicationprofile.usidsc", EDDAP_UltrasoundSingleFrame, true, true},
};

const wchar_t* profileKey(bool writer)
{
    return writer ? L"DICOMDIR_Profile_CD" : L"DICOMDIR_Profile_Removable";
}

std::wstring defaultProfileText(bool writer)
{
    return GetStr(writer ? kDicomDirProfiles[1].key : kDicomDirProfiles[2].key).str();
}

template <typename... Args>
void logLine(kvzLogger::LogType level, const wchar_t* format, Args... args)
{
    kvzLogger::kvzLogHelper(__FILE__, "CBurnDlg", __LINE__, level, 0)(format, args...);
}

std::vector<std::wstring> paths(const std::vector<CString>& list)
{
    std::vector<std::wstring> out;
    out.reserve(list.size());
    for (const CString& path : list)
        out.push_back(path.str());
    return out;
}

} // namespace burndicom

void CBurnDlg::UpdateDicomDirProfiles()
{
    UpdateData(true);
    CWnd* formats = GetDlgItem(static_cast<int>(kConversionId));
    const bool on = formats && formats->IsWindowEnabled() && chosenFormat() == kDicomDirFormat;
    m_dicomDirProfile.EnableWindow(on);
    m_dicomDirProfile.ResetContent();
    const int selected = selectedEntry();
    if (!on || selected < 0)
        return;
    const bool writer = IsDiscWriter(entryCode(selected));
    for (const burndicom::DicomDirProfile& profile : burndicom::kDicomDirProfiles) {
        if (writer ? !profile.forWriters : !profile.forDrives)
            continue;
        const int index = m_dicomDirProfile.AddString(GetStr(profile.key).str().c_str());
        m_dicomDirProfile.SetItemData(index, static_cast<std::uintptr_t>(profile.value));
    }
    const std::wstring fallback = burndicom::defaultProfileText(writer);
    const std::wstring remembered =
        sysutil::GetProfileStringW(burndicom::kPatientSection, burndicom::profileKey(writer), fallback.c_str());
    int choice = -1;
    int fallbackIndex = 0;
    for (int i = 0; i < m_dicomDirProfile.GetCount(); ++i) {
        const std::wstring text = m_dicomDirProfile.GetLBText(i);
        if (text == remembered && choice < 0)
            choice = i;
        if (text == fallback)
            fallbackIndex = i;
    }
    m_dicomDirProfile.SetCurSel(choice >= 0 ? choice : fallbackIndex);
}

void CBurnDlg::saveDicomDirProfile()
{
    CWnd* formats = GetDlgItem(static_cast<int>(kConversionId));
    const int selected = selectedEntry();
    const int chosen = m_dicomDirProfile.GetCurSel();
    if (!formats || !formats->IsWindowEnabled() || chosenFormat() != kDicomDirFormat || chosen < 0)
        return;
    const bool writer = selected >= 0 && IsDiscWriter(entryCode(selected));
    sysutil::WriteProfileStringW(burndicom::kPatientSection, burndicom::profileKey(writer),
                                 m_dicomDirProfile.GetLBText(chosen).c_str());
}

CString CBurnDlg::dicomDirTarget(std::uint32_t code) const
{
    if (IsDiscWriter(code)) {
        const size_t index = code & 0xFF;
        if (!m_pBurner || index >= m_pBurner->GetBurners().size())
            return CString();
        const std::string& drive = m_pBurner->GetBurners()[index].drive;
        return CString(std::wstring(drive.begin(), drive.end()).c_str());
    }
    return code < m_drives.size() ? CString(m_drives[code].root.c_str()) : CString();
}

CString CBurnDlg::DcmMkDir(const CString& target)
{
    HiResTimer stopwatch;
    stopwatch.start();
    const int files = m_pBurner && m_pBurner->m_queue ? m_pBurner->m_queue->GetSize() : 0;
    CString result;
    CWnd* formats = GetDlgItem(static_cast<int>(kConversionId));
    const int chosen = m_dicomDirProfile.GetCurSel();
    CDicomDir* writer = nullptr;
    if (formats && formats->IsWindowEnabled() && chosenFormat() == kDicomDirFormat && chosen >= 0)
        writer = CDicomDir::GetInstance(
            static_cast<E_DicomDirAppProfile>(m_dicomDirProfile.GetItemData(chosen)), target);
    if (writer) {
        const std::wstring profile = m_dicomDirProfile.GetLBText(chosen);
        CWnd* group = GetDlgItem(static_cast<int>(kProgressGroupId));
        const std::wstring title = group ? group->GetWindowText() : std::wstring();
        const auto caption = [group](const std::wstring& text) {
            if (group)
                group->SetWindowText(text);
        };
        m_progress.SetRange32(0, files);
        m_progress.SetStep(1);
        m_progress.SetPos(0);
        caption(title + L": Preparing DICOM files");
        for (int i = 0; i < files; ++i) {
            m_progress.StepIt();
            const CString path = m_pBurner->m_queue->GetAt(i);
            if (writer->AppendToDicomDir(path) == 0)
                burndicom::logLine(kvzLogger::LOG_DEBUG, L"DICOMDIR with profile %s: ignored file %s",
                                   profile.c_str(), path.str().c_str());
        }
        caption(title);
        burndicom::logLine(kvzLogger::LOG_INFO, L"Preparing DICOM files took %.3lf seconds",
                           stopwatch.end() / 1000.0);
        stopwatch.start();
        caption(title + L": Finalizing DICOMDIR file");
        m_progress.SetPos(0);
        writer->WriteDicomDir(&m_progress);
        result = writer->GetDcmDirPath();
        caption(title);
        burndicom::logLine(kvzLogger::LOG_INFO, L"Finalizing DICOMDIR file took %.3lf seconds",
                           stopwatch.end() / 1000.0);
        CDicomDir::DestroyInstance();
    } else {
        stopwatch.end();
    }
    burndicom::logLine(kvzLogger::LOG_INFO, L"Totally took %.3lf seconds for %d files",
                       stopwatch.getTotalTime() / 1000.0, files);
    return result;
}

int CBurnDlg::RunDeviceChoice(std::vector<AEInfo>& devices)
{
    CDcmDeviceDlg choice(&devices, this);
    return choice.DoModal();
}

int CBurnDlg::SelectDcmDevices(unsigned code)
{
    if (code != kDicomStoreCode && code != kDicomPrintCode)
        return IDCANCEL;
    std::vector<AEInfo> devices;
    {
        const CWaitCursor wait;
        CDcmDeviceManager::GetValidAE(devices, code == kDicomStoreCode ? AE_STORAGE : AE_PRINT);
    }
    if (devices.empty())
        return IDCANCEL;
    m_selectedDevices = std::move(devices);
    const int result = RunDeviceChoice(m_selectedDevices);
    if (result == IDOK)
        m_selectedDevices.erase(std::remove_if(m_selectedDevices.begin(), m_selectedDevices.end(),
                                               [](const AEInfo& device) { return device.m_selected == 0; }),
                                m_selectedDevices.end());
    return result;
}

std::optional<std::vector<AEInfo>> CBurnDlg::requestDevices() const
{
    if (m_selectedDevices.empty())
        return std::nullopt;
    return m_selectedDevices;
}

void CBurnDlg::sendToDicomStore()
{
    if (!m_pDicomStore || SelectDcmDevices(kDicomStoreCode) != IDOK)
        return;
    std::vector<CString> files;
    std::vector<CString> studies;
    for (int i = 0; m_pBurner->m_queue && i < m_pBurner->m_queue->GetSize(); ++i) {
        const std::wstring path = m_pBurner->m_queue->GetAt(i).str();
        CDicomBase::GetFilesForDICOM(path.c_str(), &files);
        CDicomBase::GetStudiesForDICOM(path.c_str(), &studies);
    }
    bool posted = false;
    for (const std::vector<CString>* list : {&files, &studies})
        if (!list->empty())
            posted |= DicomSendRequest::Post(m_pDicomStore->m_nThreadID, CDicomStore::kStoreFiles, 1,
                                             burndicom::paths(*list), requestDevices());
    // Nothing handed over is nothing to announce.
    if (!posted) {
        burndicom::logLine(kvzLogger::LOG_INFO, L"DICOM store: nothing to send in %d queued files\n",
                           m_pBurner->m_queue ? m_pBurner->m_queue->GetSize() : 0);
        return;
    }
    platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.burndlg.dicomstoreprogress").str(), L"",
                              MB_OK | MB_ICONINFORMATION);
}

void CBurnDlg::sendToDicomPrint()
{
    if (!m_pDicomPrint || SelectDcmDevices(kDicomPrintCode) != IDOK)
        return;
    std::vector<CString> files;
    for (int i = 0; m_pBurner->m_queue && i < m_pBurner->m_queue->GetSize(); ++i)
        CDicomBase::GetFilesForDICOM(m_pBurner->m_queue->GetAt(i).str().c_str(), &files);
    if (files.empty())
        return;
    const std::uint32_t thread = m_pDicomPrint->m_nThreadID;
    if (!DicomSendRequest::Post(thread, CDicomPrint::kQueueFiles, 0, burndicom::paths(files), requestDevices()))
        return;
    platform::postThreadMessage(thread, CDicomPrint::kPrintNow, 0, 0);
    platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.burndlg.dicomprintprogress").str(), L"",
                              MB_OK | MB_ICONINFORMATION);
}
