#include "studyreview/CStudyreviewWnd.h"

#include "Patient/Patient.h"
#include "Reporting/CImageViewWnd.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "platform/gui/CWaitCursor.h"
#include "studyreview/CBurnDlg.h"
#include "platform/FileName.h"
#include "platform/PathString.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "utility/FileSize.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

void CStudyreviewWnd::UpdateQueueSize()
{
    const kvz::FileSize total = m_fileQueue.GetTotalFileSize();
    const kvz::FileSize::Units unit = total.bestUnits();
    const std::wstring unitText = kvz::FileSize::toString(unit);
    m_imageGroup.m_line2 = GetStr(unit == kvz::FileSize::Bytes ? "studyreview.sizebytesformat" : "studyreview.sizeformat",
                                  total.convert(unit), unitText);
    if (m_imageGroup.GetSafeHwnd())
        m_imageGroup.Invalidate();
    const BOOL any = total.totalBytes() != 0;
    for (CButton* button : {&m_btnTransfer, &m_btnClear, &m_btnDelete})
        if (button->GetSafeHwnd())
            button->EnableWindow(any);
}

bool CStudyreviewWnd::IsBurning() const
{
    return m_pBurner && m_pBurner->IsBurning();
}

void CStudyreviewWnd::checkAllImages(bool check)
{
    for (int i = 0; i < m_images.GetCount(); ++i)
        m_images.SetImageCheck(i, check);
}

void CStudyreviewWnd::checkAllStudies(bool check)
{
    for (int row = 0; row < m_studyList.GetItemCount(); ++row)
        m_studyList.SetCheck(row, check);
}

void CStudyreviewWnd::OnPatientCheckChanged(const NMLISTVIEW& change)
{
    if (change.iItem < 0)
        return;
    const LPARAM data = m_patientList.GetItemParam(change.iItem);
    if (!validPatientIndex(data))
        return;
    const CString& folder = m_patientPaths[static_cast<int>(data)];
    const bool checked = (change.uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    if (checked)
        m_fileQueue.AddPatientToQueue(folder);
    else
        m_fileQueue.RemovePatientFromQueue(folder);
    UpdateQueueSize();
    if (m_patientList.GetNextItem(-1, LVNI_SELECTED) == change.iItem)
        checkAllStudies(checked);
}

void CStudyreviewWnd::OnExamCheckChanged(const NMLISTVIEW& change)
{
    const bool checked = (change.uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    if (change.iItem >= 0) {
        if (checked)
            // Its selection notification loads the study.
            m_studyList.SetItemState(change.iItem, LVIS_SELECTED, LVIS_SELECTED);
        else
            m_studyList.SetItemState(change.iItem, 0, LVIS_SELECTED);
    }
    const CString name(change.iItem >= 0 ? m_studyList.GetItemText(change.iItem, kFolderColumn) : std::wstring());
    if (checked && !name.IsEmpty()) {
        m_fileQueue.AddStudyToQueue(m_patientPath + name);
        UpdateQueueSize();
    } else if (!checked) {
        m_fileQueue.RemoveStudyFromQueue(m_patientPath + name);
        UpdateQueueSize();
    }
    if (change.iItem != -1) {
        checkAllImages(checked);
        RefreshControls(0);
    }
}

void CStudyreviewWnd::OnBtnBurn()
{
    if (m_fileQueue.GetSize() == 0)
        return;
    const CWaitCursor wait;
    CBurnDlg dialog(this);
    dialog.SetBurner(m_pBurner);
    dialog.m_pDicomStore = m_pDicomStore;
    dialog.m_pDicomPrint = m_pDicomPrint;
    dialog.m_pImagePrinter = m_pImagePrinter;
    dialog.m_exportReportPdf = m_exportReportPdf;
    EnableCommands(0);
    dialog.DoModal();
    EnableCommands(1);
    RefreshControls(1);
}

void CStudyreviewWnd::OnBtnClearQueue()
{
    for (int row = 0; row < m_patientList.GetItemCount(); ++row)
        m_patientList.SetCheck(row, false);
    for (int row = 0; row < m_studyList.GetItemCount(); ++row) {
        m_studyList.SetCheck(row, false);
        if (m_studyList.GetItemState(row, LVIS_SELECTED))
            m_studyList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    checkAllImages(false);
    RefreshControls(0);
    m_fileQueue.ClearQueue();
    UpdateQueueSize();
    m_notifyOnClose = 1;
}

void CStudyreviewWnd::OnBtnDeleteQueue()
{
    if (m_fileQueue.GetSize() == 0)
        return;
    EnableCommands(0);
    if (platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.deletequeueconfirm").str(), L"",
                                  MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        const bool patients =
            !m_fileQueue.GetPatientsName().empty() &&
            platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.deleteconfirm").str(), L"",
                                      MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
        DeleteCheckedFiles();
        DeleteCheckedStudies();
        if (patients)
            DeleteCheckedPatients();
        if (m_pImageView)
            m_pImageView->closeVideo();
        UpdateQueueSize();
        RefreshControls(1);
        if (m_pImageView)
            m_pImageView->UpdateSelection();
    }
    EnableCommands(1);
}

void CStudyreviewWnd::DeleteCheckedFiles()
{
    // Each queued file is tried once: a file that cannot be deleted is
    // reported once and stays queued, and the others are still deleted.
    for (const CString& queued : m_fileQueue.GetFilesName()) {
        // A side file deleted with its item has left the queue meanwhile.
        if (m_fileQueue.FileExists(queued) < 0)
            continue;
        m_images.RemoveImage(queued);
        const CEntity document(queued, false);
        std::wstring path = platform::toNativeSeparators(queued.str());
        for (size_t at = path.find(L"//"); at != std::wstring::npos; at = path.find(L"//"))
            path.erase(at, 1);
        if (document.IsValid()) {
            // Records are never deleted here.
            m_notifyOnClose = 1;
            continue;
        }
        std::error_code error;
        if (!std::filesystem::remove(platform::toPath(path), error)) {
            platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.deletefailed", path).str(), L"", MB_OK);
            m_notifyOnClose = 1;
            continue;
        }
        m_fileQueue.RemoveFromQueue(queued);
        const std::wstring side = path + L".xml";
        if (std::filesystem::remove(platform::toPath(side), error))
            m_fileQueue.RemoveFromQueue(CString(queued + L".xml"));
        else
            kvzLogger::kvzLogHelper("src/studyreview/StudyreviewWnd", "CStudyreviewWnd::DeleteCheckedFiles", __LINE__,
                                    kvzLogger::LOG_WARN, 0)(L"There is no .xml associated with this file %s\n",
                                                            path.c_str());
    }
}

void CStudyreviewWnd::DeleteCheckedStudies()
{
    for (const CString& study : m_fileQueue.GetStudiesName()) {
        Patient::DeleteStudy(study.str());
        m_fileQueue.RemoveStudyFromQueue(study);
    }
    for (const CString& file : m_fileQueue.GetFilesName())
        m_fileQueue.RemoveFromQueue(file);
    // A row goes only with its folder: a study the store kept stays listed.
    for (int row = m_studyList.GetItemCount() - 1; row >= 0; --row) {
        if (!m_studyList.GetCheck(row))
            continue;
        const std::wstring folder = (m_patientPath + CString(m_studyList.GetItemText(row, kFolderColumn))).str();
        std::error_code error;
        if (!std::filesystem::exists(platform::toPath(folder), error))
            m_studyList.DeleteItem(row);
    }
}

void CStudyreviewWnd::DeleteCheckedPatients()
{
    std::set<std::wstring> records;
    for (const CString& record : m_fileQueue.GetPatientsName())
        records.insert(record.str());
    Patient::DeletePatients(records);
    for (int row = m_patientList.GetItemCount() - 1; row >= 0; --row) {
        if (!m_patientList.GetCheck(row))
            continue;
        const LPARAM data = m_patientList.GetItemParam(row);
        if (!validPatientIndex(data))
            continue;
        const CString& folder = m_patientPaths[static_cast<int>(data)];
        std::error_code error;
        if (std::filesystem::exists(platform::toPath(folder.str()), error))
            continue;
        m_fileQueue.RemovePatientFromQueue(folder);
        m_patientList.DeleteItem(row);
    }
}
