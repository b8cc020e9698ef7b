#pragma once

#include <memory>

// Drains the calling thread's message queue inside Qt's event loop: while
// it lives, a post or send from another thread to a window of this thread
// is handled as soon as the Qt loop runs. Make one on the GUI thread after
// the QApplication.
class GuiMessagePump {
public:
    GuiMessagePump();
    ~GuiMessagePump();
    GuiMessagePump(const GuiMessagePump&) = delete;
    GuiMessagePump& operator=(const GuiMessagePump&) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
