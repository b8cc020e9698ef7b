#pragma once

#include "platform/CString.h"
#include "platform/Message.h"

#include <memory>
#include <thread>

class FunctionQueue;

// Shows the burner's message boxes on the thread that made the prompter
// (the GUI thread), whichever thread asks, and hands the answer back to the
// asker. A box whose turn never comes (the GUI thread's queue went away)
// answers IDCANCEL.
class BurnPrompter {
public:
    BurnPrompter();
    int Show(HWND owner, const CString& text, const CString& caption, UINT type) const;

private:
    std::shared_ptr<FunctionQueue> m_queue;
    std::thread::id m_owner;
};
