#include "studyreview/CStudyreviewWnd.h"

#include "commonui/LocalizedText.h"
#include "utility/FileSize.h"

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

void CStudyreviewWnd::HandleAction(int action, int param1, int param2)
{
    // The review commands arrive with the review's command handling.
    (void)action;
    (void)param1;
    (void)param2;
}
