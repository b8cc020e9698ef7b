#pragma once

#include "platform/WorkerThread.h"
#include "platform/gui/CProgressCtrl.h"
#include "widgets/CCustomDialog.h"
#include "widgets/IProgressDlg.h"

#include <atomic>
#include <memory>

class FunctionQueue;

// The modal window of a long transfer. The caller's worker thread, handed
// over suspended, starts once the controls exist and reports through
// IProgressDlg; its reports reach the window through a function queue of
// the thread that made the dialog (the GUI thread) and one atomic cancel
// flag. Construct, run and destroy it on the GUI thread.
class ProgressDlg : public CCustomDialog, public IProgressDlg {
public:
    // How long the dialog waits for the worker after Done before it gives
    // up waiting (the worker is never killed).
    static constexpr int kWorkerEndTimeout = 3000;

    explicit ProgressDlg(CWnd* parent);
    // Waits for a worker that outlived its Done: the worker still reports
    // into this object.
    ~ProgressDlg() override;

    void SetThread(std::unique_ptr<platform::WorkerThread> thread);
    int DoModal() override;

    void SetTitle(const CString& text) override;
    bool IsCancelled() override;
    void SetProgress(int position, int maximum) override;
    void SetText(int line, const CString& text) override;
    void Done(bool success, std::function<void()> finish) override;
    CDialog* GetDialog() override { return this; }

    CProgressCtrl m_progress;
    CString m_line1;
    CString m_line2;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    void OnDone(bool success, const std::function<void()>& finish);
    bool workerRunning();

    std::shared_ptr<FunctionQueue> m_queue;
    std::atomic<int> m_cancelled{0};
    std::unique_ptr<platform::WorkerThread> m_thread;
};
