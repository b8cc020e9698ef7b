#include "utility/FunctionCallerEvent.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> customEventType{0};
std::once_flag registerOnce;

} // namespace

QEvent::Type FunctionCallerEvent::customType()
{
    return static_cast<QEvent::Type>(customEventType.load());
}

void FunctionCallerEvent::registerCustomType()
{
    std::call_once(registerOnce, [] { customEventType = QEvent::registerEventType(-1); });
}

FunctionCallerEvent::FunctionCallerEvent(std::function<void()>&& function)
    : QEvent(customType()), m_function(std::move(function))
{
    function = nullptr;
}

FunctionCallerEvent::FunctionCallerEvent(const FunctionCallerEvent& other) = default;

FunctionCallerEvent& FunctionCallerEvent::operator=(const FunctionCallerEvent& other)
{
    QEvent::operator=(other);
    if (this != &other)
        m_function = other.m_function;
    return *this;
}

FunctionCallerEvent::~FunctionCallerEvent() = default;

void FunctionCallerEvent::operator()() const
{
    m_function();
}
