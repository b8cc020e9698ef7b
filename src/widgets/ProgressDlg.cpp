/*
 * Shows the progress of a worker thread in a modal window. SetThread comes before DoModal, whose
 * OnInitDialog resumes the worker. The worker's reports only put a function with copies of their
 * arguments in m_queue, so the window is touched when the queue runs, and Done closes it through
 * OnDone. Cancelling goes the other way: OnCancel sets m_cancelled, which the worker has to poll
 * with IsCancelled.
 */
#include "widgets/ProgressDlg.h"

#include "commonui/LocalizedText.h"
#include "sysutil/kvzLogger.h"
#include "utility/FunctionQueue.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/WidgetsDialogTemplates.h"

ProgressDlg::ProgressDlg(CWnd* parent)
    : CCustomDialog(IDD_PROGRESS, parent), m_queue(std::make_shared<FunctionQueue>())
{
    registerWidgetsDialogTemplates();
    m_showTitle = 0;
}

ProgressDlg::~ProgressDlg()
{
    if (m_thread)
        m_thread->join(-1);
}

void ProgressDlg::SetThread(std::unique_ptr<platform::WorkerThread> thread)
{
    m_thread = std::move(thread);
}

int ProgressDlg::DoModal()
{
    CManageDllResourceState resources;
    return CCustomDialog::DoModal();
}

void ProgressDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_PROGRESS_LINE1, m_line1);
    DDX_Text(exchange, IDC_PROGRESS_LINE2, m_line2);
    DDX_Control(exchange, IDC_PROGRESS_BAR, m_progress);
}

BOOL ProgressDlg::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    // Texts stored before the window existed are shown first; the worker is resumed last, so its
    // reports come after them.
    UpdateData(false);
    if (m_thread)
        m_thread->resume();
    return true;
}

bool ProgressDlg::workerRunning()
{
    // A timeout of 0 makes join a mere test of whether the thread has ended.
    return m_thread && !m_thread->join(0);
}

void ProgressDlg::OnCancel()
{
    // The flag is set in either case, but a running worker keeps the window open until it calls
    // Done.
    m_cancelled.exchange(1);
    if (!workerRunning()) {
        CCustomDialog::OnCancel();
        return;
    }
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(false);
    m_line1 = GetStr("widgets.burn.canceldmsg");
    UpdateData(false);
}

void ProgressDlg::SetTitle(const CString& text)
{
    m_queue->enqueue([this, text] {
        // A title that arrives while there is no window is dropped, whereas SetText keeps its line
        // for the next UpdateData.
        if (GetSafeHwnd())
            SetWindowText(text.str());
    });
}

bool ProgressDlg::IsCancelled()
{
    return m_cancelled.load() > 0;
}

void ProgressDlg::SetProgress(int position, int maximum)
{
    m_queue->enqueue([this, position, maximum] {
        if (!m_progress.GetSafeHwnd())
            return;
        m_progress.SetRange32(0, maximum);
        m_progress.SetPos(position);
    });
}

void ProgressDlg::SetText(int line, const CString& text)
{
    if (line != 1 && line != 2)
        return;
    m_queue->enqueue([this, line, text] {
        (line == 1 ? m_line1 : m_line2) = text;
        if (GetSafeHwnd())
            UpdateData(false);
    });
}

void ProgressDlg::Done(bool success, std::function<void()> finish)
{
    m_queue->enqueue([this, success, finish = std::move(finish)] { OnDone(success, finish); });
}

void ProgressDlg::OnDone(bool success, const std::function<void()>& finish)
{
    // The caller's function runs before the join and before the dialog ends.
    if (finish)
        finish();
    if (m_thread) {
        // This blocks the GUI thread for up to 3000 ms, so a worker must not wait for that thread
        // after Done.
        if (m_thread->join(kWorkerEndTimeout)) {
            m_thread.reset();
        } else {
            // Killing it could leave the logger's, a file's or the heap's
            // lock held for good; the destructor waits for it instead.
            kvzLogger::kvzLogHelper(__FILE__, "ProgressDlg::OnDone", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Timeout waiting for transfer thread");
        }
    }
    EndDialog(success ? IDOK : IDCANCEL);
}
