#pragma once

#include <QEvent>
#include <atomic>
#include <functional>

// A posted event carrying one call; Qt deletes it after delivery, which
// releases the function.
class FunctionCallerEvent : public QEvent
{
public:
    explicit FunctionCallerEvent(std::function<void()>&& function);
    FunctionCallerEvent(const FunctionCallerEvent& other);
    FunctionCallerEvent& operator=(const FunctionCallerEvent& other);
    ~FunctionCallerEvent() override;

    // Throws std::bad_function_call when the function is empty.
    void operator()() const;

    // The process-wide custom type; 0 until the first FunctionCaller exists.
    static QEvent::Type customType();
    static void registerCustomType();

private:
    std::function<void()> m_function;
    // Hands the stored call to the receiving thread in a way the thread
    // checker sees: Qt's event queue, which carries the event, is not
    // instrumented.
    std::atomic<bool> m_published{false};
};
