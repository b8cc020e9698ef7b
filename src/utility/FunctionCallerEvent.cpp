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
    m_published.store(true, std::memory_order_release);
}

FunctionCallerEvent::FunctionCallerEvent(const FunctionCallerEvent& other)
    : QEvent(other), m_function((other.m_published.load(std::memory_order_acquire), other.m_function))
{
    m_published.store(true, std::memory_order_release);
}

FunctionCallerEvent& FunctionCallerEvent::operator=(const FunctionCallerEvent& other)
{
    QEvent::operator=(other);
    if (this != &other) {
        other.m_published.load(std::memory_order_acquire);
        m_function = other.m_function;
        m_published.store(true, std::memory_order_release);
    }
    return *this;
}

FunctionCallerEvent::~FunctionCallerEvent() = default;

void FunctionCallerEvent::operator()() const
{
    m_published.load(std::memory_order_acquire);
    m_function();
}
