#pragma once

#include "platform/CString.h"

#include <functional>

class CDialog;

// What a transfer's worker thread reports through. Every call but
// IsCancelled and GetDialog only queues the update for the GUI thread and
// returns at once; updates run there in the order they were made.
class IProgressDlg {
public:
    virtual ~IProgressDlg() = default;
    virtual void SetTitle(const CString& text) = 0;
    virtual bool IsCancelled() = 0;
    virtual void SetProgress(int position, int maximum) = 0;
    // Lines 1 and 2; any other line is ignored.
    virtual void SetText(int line, const CString& text) = 0;
    // The last call of a worker: finish runs on the GUI thread, then the
    // dialog ends with IDOK for success, else IDCANCEL.
    virtual void Done(bool success, std::function<void()> finish) = 0;
    virtual CDialog* GetDialog() = 0;
};
