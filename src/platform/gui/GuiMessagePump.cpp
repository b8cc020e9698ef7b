/*
 * Ties the thread's message queue to Qt: the wake hook queues drain on a QObject made by the
 * pump's thread, so messages are dispatched there whichever thread woke the queue.
 */
#include "platform/gui/GuiMessagePump.h"

#include "platform/MessageQueue.h"

#include <QObject>

#include <mutex>

struct GuiMessagePump::State {
    std::mutex mutex;
    QObject* receiver = nullptr;
    std::shared_ptr<platform::MessageQueue> queue;
};

namespace {

void drain()
{
    MSG msg;
    while (platform::peekMessage(msg))
        platform::dispatchMessage(msg);
}

} // namespace

GuiMessagePump::GuiMessagePump() : m_state(std::make_shared<State>())
{
    m_state->receiver = new QObject;
    m_state->queue = platform::MessageQueue::current();
    // Weak, so that the hook does not keep alive the state that itself holds the queue.
    std::weak_ptr<State> weak = m_state;
    m_state->queue->setWakeHook([weak] {
        auto state = weak.lock();
        if (!state)
            return;
        std::lock_guard lock(state->mutex);
        if (state->receiver)
            QMetaObject::invokeMethod(state->receiver, &drain, Qt::QueuedConnection);
    });
    // Whatever arrived before the pump existed.
    QMetaObject::invokeMethod(m_state->receiver, &drain, Qt::QueuedConnection);
}

GuiMessagePump::~GuiMessagePump()
{
    m_state->queue->setWakeHook({});
    // A hook already running either posts before the receiver is deleted or finds it null.
    std::lock_guard lock(m_state->mutex);
    delete m_state->receiver;
    m_state->receiver = nullptr;
}
