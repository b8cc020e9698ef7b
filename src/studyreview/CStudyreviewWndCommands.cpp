#include "studyreview/CStudyreviewWnd.h"

#include "Reporting/CImageViewWnd.h"
#include "platform/gui/InputMessages.h"
#include "studyreview/CStudyreviewThumbnailWnd.h"

namespace {

// The review commands by id; the ones above the last go to the cine control.
enum ReviewCommandId : int {
    kImageNext = 0,
    kImagePrev = 1,
    kThumbNext = 2,
    kThumbPrev = 3,
    kLayoutIncrease = 4,
    kLayoutDecrease = 5,
    kPatientNext = 6,
    kPatientPrev = 7,
    kExamNext = 8,
    kExamPrev = 9,
    kStore = 10,
    kDelete = 11,
    kClearQueue = 12,
    kSelectPatient = 13,
    kSelectExam = 14,
    kSelectImage = 15,
    kOpenImage = 16,
    kExitReview = 17,
    kSelectAllPatients = 18,
};

} // namespace

void CStudyreviewWnd::HandleAction(int action, int, int)
{
    DoCommand(static_cast<ReviewCommand>(action));
}

void CStudyreviewWnd::browseImage(bool forward)
{
    if (!(forward ? m_images.SelectNextImage() : m_images.SelectPrevImage()))
        return;
    if (m_fullScreenOpen && m_pFullScreenView) {
        m_pFullScreenView->UpdateSelection();
        return;
    }
    if (m_pImageView)
        m_pImageView->UpdateSelection();
    if (m_pThumbnails && m_pThumbnails->GetSafeHwnd() && m_pThumbnails->ScrollToSelection() == 0)
        m_pThumbnails->Invalidate();
}

void CStudyreviewWnd::selectStudyRow(int row)
{
    m_studyList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_studyList.EnsureVisible(row, true);
    SelectExam(row);
}

void CStudyreviewWnd::DoCommand(ReviewCommand command)
{
    if (!m_commandsEnabled)
        return;
    const auto id = static_cast<unsigned>(command);
    if (id > kSelectAllPatients) {
        if (m_pImageView)
            m_pImageView->DoMciCommand(command, 0);
        return;
    }
    // Before CreateWnd there are no controls to act on.
    if (!GetSafeHwnd())
        return;
    switch (static_cast<int>(id)) {
    case kImageNext:
    case kImagePrev:
        browseImage(id == kImageNext);
        break;
    case kThumbNext:
    case kThumbPrev:
        if (m_pThumbnails && m_pThumbnails->GetSafeHwnd())
            m_pThumbnails->Scroll(id == kThumbNext);
        break;
    case kLayoutIncrease:
    case kLayoutDecrease: {
        const int entry = m_layoutCombo.GetCurSel() + (id == kLayoutIncrease ? 1 : -1);
        if (entry >= 0 && entry < m_layoutCombo.GetCount()) {
            m_layoutCombo.SetCurSel(entry);
            OnSelChangeCboLayout();
        }
        break;
    }
    case kPatientNext:
    case kPatientPrev: {
        const int selected = m_patientList.GetNextItem(-1, LVNI_SELECTED);
        const int row = id == kPatientNext ? (selected < 0 ? 0 : selected + 1) : selected - 1;
        if (row < 0 || row >= m_patientList.GetItemCount())
            break;
        const LPARAM data = m_patientList.GetItemParam(row);
        if (validPatientIndex(data))
            SetCurrentPatient(m_patientPaths[static_cast<int>(data)], 1, 0);
        break;
    }
    case kExamNext:
    case kExamPrev: {
        const int count = m_studyList.GetItemCount();
        const int selected = m_studyList.GetNextItem(-1, LVNI_SELECTED);
        if (selected < 0) {
            if (count > 0)
                selectStudyRow(id == kExamNext ? 0 : count - 1);
            break;
        }
        const int row = selected + (id == kExamNext ? 1 : -1);
        if (row >= 0 && row < count)
            selectStudyRow(row);
        break;
    }
    case kStore:
        OnBtnBurn();
        break;
    case kDelete:
        OnBtnDeleteQueue();
        break;
    case kClearQueue:
        OnBtnClearQueue();
        break;
    case kSelectPatient: {
        const int row = m_patientList.GetNextItem(-1, LVNI_SELECTED);
        if (row < 0)
            break;
        m_patientList.SetCheck(row, true);
        checkAllStudies(true);
        break;
    }
    case kSelectExam: {
        const int row = m_studyList.GetNextItem(-1, LVNI_SELECTED);
        if (row < 0)
            break;
        m_studyList.SetCheck(row, true);
        if (!m_studyList.GetItemText(row, kDateColumn).empty())
            checkAllImages(true);
        RefreshControls(0);
        break;
    }
    case kSelectImage:
        if (m_images.m_selected == -1)
            break;
        m_images.ToggleImageCheck(m_images.m_selected);
        RefreshControls(0);
        UpdateQueueSize();
        break;
    case kOpenImage:
        break;
    case kExitReview:
        OnBtnExit();
        break;
    case kSelectAllPatients:
        for (int row = 0; row < m_patientList.GetItemCount(); ++row)
            m_patientList.SetCheck(row, true);
        // Each study passes through the unchecked-to-checked transition.
        for (int row = 0; row < m_studyList.GetItemCount(); ++row) {
            m_studyList.SetCheck(row, false);
            m_studyList.SetCheck(row, true);
        }
        break;
    default:
        break;
    }
}

void CStudyreviewWnd::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    // Whatever the command flag says.
    if (key == VK_ESCAPE)
        OnBtnExit();
    else if ((key == VK_LEFT || key == VK_RIGHT) && m_pThumbnails && m_pThumbnails->GetSafeHwnd())
        m_pThumbnails->Scroll(key == VK_RIGHT);
    CWnd::OnKeyDown(key, repeatCount, flags);
}
