/*
 * Fills the patient and study lists and turns their notifications into loaded images. A patient's
 * selection goes through SetCurrentPatient to LoadStudies, which reads the study.xml of the
 * subfolders and selects the top row; that selection in turn reaches SelectExam, which loads the
 * study's images. m_patientPath links the steps: it ends with a separator, so a study's path is
 * that text plus the folder column of its row. Both notification handlers deal with a check mark
 * first and return, so that ticking a row does not load it again.
 */
#include "studyreview/CStudyreviewWnd.h"

#include "Reporting/CImageViewWnd.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "platform/FolderListing.h"
#include "platform/gui/CWaitCursor.h"
#include "platform/WideFormat.h"
#include "studyreview/CStudyreviewThumbnailWnd.h"
#include "studyreview/ReviewDates.h"
#include "studyreview/StudyRow.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cwctype>

namespace {

bool endsWithSeparator(const CString& path)
{
    return !path.IsEmpty() && (path.Right(1) == L"/" || path.Right(1) == L"\\");
}

CString withSeparator(const CString& path)
{
    return endsWithSeparator(path) ? path : path + L"/";
}

bool sameTextIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    // The sizes are compared first because std::equal takes no end for b and would otherwise read
    // past a shorter string.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

} // namespace

bool CStudyreviewWnd::validPatientIndex(LPARAM data) const
{
    // A row's item data is used as an index into m_patientPaths, so it has to lie between 0 and
    // the array's size less one.
    return data >= 0 && data < m_patientPaths.GetSize();
}

void CStudyreviewWnd::AddPatient(CString folder)
{
    // A folder that yields no patient name gets neither a path entry nor a row.
    const CString name = m_patientInfo.GetPatientName(folder);
    if (name.IsEmpty())
        return;
    const int index = m_patientPaths.Add(folder);
    const int row = m_patientList.InsertItem(m_patientList.GetItemCount(), name);
    // The row carries the index of its path, so looking up a path does not depend on the row's
    // position in the list.
    m_patientList.SetItemParam(row, index);
}

void CStudyreviewWnd::AddStudy(CString studyFolder)
{
    // LoadStudies looks up full folder paths here by exact text; while the set is empty it lists
    // studies without filtering.
    m_studyFilter.insert(studyFolder);
}

void CStudyreviewWnd::ClearStudies()
{
    m_studyFilter.clear();
}

// With selectRow set, selecting the row runs OnPatientChanged, which calls back with selectRow 0,
// and that ends the recursion. The lines after the loop then load the patient again with this
// call's own checked value, which replaces the one taken from the row's check box.
void CStudyreviewWnd::SetCurrentPatient(CString folder, int selectRow, int checked)
{
    if (selectRow) {
        for (int index = 0; index < m_patientPaths.GetSize(); ++index) {
            if (m_patientPaths[index] != folder)
                continue;
            for (int row = 0; row < m_patientList.GetItemCount(); ++row) {
                if (m_patientList.GetItemParam(row) != index)
                    continue;
                // Its notification makes the patient current as well.
                m_patientList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                m_patientList.EnsureVisible(row, true);
            }
        }
    }
    // This has to be set before LoadStudies, because the row selected there leads to SelectExam,
    // which builds the study's path from it.
    m_patientPath = withSeparator(folder);
    m_patientInfo.LoadPatient(m_patientPath);
    LoadStudies(m_patientPath, checked);
    RefreshControls(1);
}

void CStudyreviewWnd::LoadStudies(CString patientFolder, int checked)
{
    const CString base = withSeparator(patientFolder);
    m_studyList.DeleteAllItems();
    std::vector<StudyRow> rows;
    for (const platform::FolderEntry& entry : platform::listFolder(base.str(), L"*.*")) {
        if (!entry.isDirectory() || entry.name == L"." || entry.name == L"..")
            continue;
        const CString folder(kvzLogger::checkPath("src/studyreview/StudyreviewWnd", "CStudyreviewWnd::LoadStudies",
                                                  __LINE__, (base + CString(entry.name)).str().c_str()));
        const CString recordPath = folder + L"/study.xml";
        // A true result is only logged. Whether the study is listed depends on the record checks
        // that follow.
        if (utilsOrvena::ValidateStudy(recordPath, true, CString()))
            kvzLogger::kvzLogHelper("src/studyreview/StudyreviewWnd", "CStudyreviewWnd::LoadStudies", __LINE__,
                                    kvzLogger::LOG_ERROR, 0)(L"Key attributes were missing in file %s",
                                                             recordPath.str().c_str());
        const CEntity record(recordPath, false);
        // Skips records that cannot be used, have no ID or are marked as imported.
        if (!record.IsValid() || record.GetValueString(L"ID").empty() ||
            record.GetAttribute(L"imported", L"") == L"true")
            continue;
        if (!m_studyFilter.empty() && !m_studyFilter.count(folder))
            continue;
        StudyRow row;
        // A nonzero checked ticks every row. Otherwise a row is ticked only if its study.xml is
        // already in the file queue, compared without regard to case.
        row.checked = checked ? 1 : 0;
        if (!checked)
            for (const CString& queued : m_fileQueue.GetStudiesName())
                if (sameTextIgnoringCase(queued.str(), recordPath.str()))
                    row.checked = 1;
        row.examType = studyreview::StudyExamType(record);
        row.imageCount = CImageCollection::GetImageCount(folder);
        row.time = record.GetValueDateTime(L"time");
        row.folderName = CString(entry.name);
        rows.push_back(row);
    }
    // Each row becomes the new first one: the latest study ends on top.
    for (const StudyRow& row : studyreview::OrderStudyRows(std::move(rows))) {
        m_studyList.InsertItem(0, studyreview::FormatDateOnly(row.time));
        if (!row.examType.IsEmpty())
            m_studyList.SetItemText(0, kExamTypeColumn, row.examType);
        m_studyList.SetItemText(0, kImageCountColumn, platform::wformat(L"%d", row.imageCount).c_str());
        m_studyList.SetItemText(0, kFolderColumn, row.folderName);
        if (row.checked)
            m_studyList.SetCheck(0, true);
    }
    // Selecting the top row sends the notification that loads its images, so the latest study
    // shows without a click.
    if (m_studyList.GetItemCount() > 0)
        m_studyList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CStudyreviewWnd::SelectExam(int row)
{
    // The folder column is the only place where a row keeps its study's folder name, so its text
    // must stay the plain name.
    const CString folder = m_patientPath + CString(m_studyList.GetItemText(row, kFolderColumn));
    m_images.LoadImages(folder, true);
    // Runs after LoadImages so that the marks go to the images of the study just loaded.
    if (m_studyList.GetCheck(row))
        checkAllImages(true);
    // The images are counted again, so the column follows a folder whose content changed since the
    // list was filled.
    m_studyList.SetItemText(row, kImageCountColumn,
                            platform::wformat(L"%d", CImageCollection::GetImageCount(folder)).c_str());
    RefreshControls(1);
}

void CStudyreviewWnd::RefreshControls(int invalidateView)
{
    // Either window may not exist yet or may already be gone, so both the pointer and the handle
    // are tested.
    if (m_pThumbnails && m_pThumbnails->GetSafeHwnd())
        m_pThumbnails->Refresh();
    if (invalidateView && m_pImageView && m_pImageView->GetSafeHwnd())
        m_pImageView->Invalidate();
}

void CStudyreviewWnd::OnPatientChanged(const NMLISTVIEW& change)
{
    const CWaitCursor wait;
    if (!(change.uChanged & LVIF_STATE))
        return;
    // The list tells whole states: a check is a change of the state image,
    // also on the selected row.
    if ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) {
        const UINT image = change.uNewState & LVIS_STATEIMAGEMASK;
        if (image == INDEXTOSTATEIMAGEMASK(2) || image == INDEXTOSTATEIMAGEMASK(1))
            OnPatientCheckChanged(change);
        return;
    }
    if (change.uNewState & LVIS_SELECTED) {
        // A playing video is closed before its images are replaced.
        if (m_pImageView)
            m_pImageView->closeVideo();
        const LPARAM data = change.iItem == -1 ? -1 : m_patientList.GetItemParam(change.iItem);
        // The row's check state is handed on, so the studies of a ticked patient start out ticked.
        if (change.iItem != -1 && validPatientIndex(data))
            SetCurrentPatient(m_patientPaths[static_cast<int>(data)], 0, m_patientList.GetCheck(change.iItem) ? 1 : 0);
        if (m_pImageView)
            m_pImageView->UpdateSelection();
        return;
    }
    // Reached when the new state lacks the selected bit, as when a row is deselected: without a
    // patient the studies and images are emptied.
    m_studyList.DeleteAllItems();
    m_images.RemoveImages();
    RefreshControls(1);
}

void CStudyreviewWnd::OnExamChanged(const NMLISTVIEW& change)
{
    const CWaitCursor wait;
    if (!(change.uChanged & LVIF_STATE))
        return;
    const UINT newImage = change.uNewState & LVIS_STATEIMAGEMASK;
    const UINT oldImage = change.uOldState & LVIS_STATEIMAGEMASK;
    if (newImage != oldImage) {
        // Only a switch between images 1 and 2 counts as a tick or its removal. A new row getting
        // its first image goes from 0 to 1 and merely refreshes the views.
        const bool checkedNow = newImage == INDEXTOSTATEIMAGEMASK(2) && oldImage == INDEXTOSTATEIMAGEMASK(1);
        const bool clearedNow = newImage == INDEXTOSTATEIMAGEMASK(1) && oldImage == INDEXTOSTATEIMAGEMASK(2);
        if (checkedNow || clearedNow)
            OnExamCheckChanged(change);
        else
            RefreshControls(1);
        return;
    }
    if (change.uNewState & LVIS_SELECTED) {
        if (m_pImageView)
            m_pImageView->closeVideo();
        if (change.iItem != -1)
            SelectExam(change.iItem);
        // Posted, not sent, so the view updates only after this notification has returned.
        if (m_pImageView)
            m_pImageView->PostMessage(CImageViewWnd::kUpdateSelectionMessage);
        return;
    }
    // Unlike a patient's deselection, this keeps the loaded images and only redraws.
    RefreshControls(1);
}

CString CStudyreviewWnd::GetSelectedFilePath()
{
    return m_images.GetPath(m_images.m_selected);
}

CString CStudyreviewWnd::GetSelectedReportPath()
{
    return m_images.GetReportCount() != 0 ? m_images.GetReport(0) : CString();
}

CString CStudyreviewWnd::GetSelectedStudyPath()
{
    const int row = m_studyList.GetNextItem(-1, LVNI_SELECTED);
    if (row == -1)
        return CString();
    return m_patientPath + CString(m_studyList.GetItemText(row, kFolderColumn)) + L"/";
}
