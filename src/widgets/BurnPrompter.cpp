/*
 * Runs each message box on the constructing thread, using a queued closure and a future when
 * another thread asks.
 */
#include "widgets/BurnPrompter.h"

#include "platform/gui/MessageBox.h"
#include "utility/FunctionQueue.h"

#include <future>

BurnPrompter::BurnPrompter() : m_queue(std::make_shared<FunctionQueue>()), m_owner(std::this_thread::get_id()) {}

int BurnPrompter::Show(HWND owner, const CString& text, const CString& caption, UINT type) const
{
    // The owner must not wait on the queue, because it is the thread that has to show the box.
    if (std::this_thread::get_id() == m_owner)
        return platform::gui::MessageBox(owner, text.str(), caption.str(), type);
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> answered = answer->get_future();
    m_queue->enqueue([answer, owner, text, caption, type] {
        answer->set_value(platform::gui::MessageBox(owner, text.str(), caption.str(), type));
    });
    try {
        return answered.get();
    } catch (const std::future_error&) {
        return IDCANCEL;
    }
}
