#pragma once

#include "platform/CString.h"
#include "platform/CWinThread.h"
#include "widgets/CMessageBox.h"

// A thread that shows a waiting window with a wrapped message and a moving
// bar while the thread that started it is busy. It is made suspended
// (BeginSuspendedThread<CMessageBoxThread>()), configured, resumed, and
// ended by posting it WM_QUIT; it deletes itself when it ends. The setters
// are for the suspended thread only.
class CMessageBoxThread : public CWinThread {
public:
    ~CMessageBoxThread() override;

    void SetMessage(const wchar_t* text);
    // The string of that id, from the current resource module's table, else
    // the program's.
    void SetMessage(unsigned int stringId);
    void SetTimeout(unsigned int milliseconds);
    void SetShowStatusBar(int show) { m_box.m_showStatusBar = show; }

    bool InitInstance() override;
    int ExitInstance() override;

    CString m_message;
    unsigned m_timeout = 1000;
    CMessageBox m_box;

protected:
    CMessageBoxThread();
    friend CMessageBoxThread* BeginSuspendedThread<CMessageBoxThread>();
};
