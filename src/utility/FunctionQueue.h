#pragma once

#include "utility/FunctionCaller.h"
#include "utility/FunctionCallerEvent.h"

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <utility>

// Lets any thread have a call run later in the thread that owns the queue,
// through Qt's posted-event queue. Calls run in the order they were posted;
// calls still pending when the queue is destroyed are discarded unrun.
class FunctionQueue : public FunctionCaller
{
public:
    FunctionQueue();

    template <typename Callable>
    void enqueue(Callable&& callable)
    {
        auto event = std::make_unique<FunctionCallerEvent>(std::function<void()>(std::forward<Callable>(callable)));
        // postEvent takes ownership of the event.
        QCoreApplication::postEvent(this, event.release(), Qt::NormalEventPriority);
    }
};
