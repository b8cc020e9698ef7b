/*
 * Runs a callback on a timer from a dedicated thread that drives an asio io_context. The methods
 * start, once and stop only post a request and do not wait for it, so the timer and callback are
 * used on that one thread and need no mutex. A request replaces the previous schedule, and onTimer
 * arms the next wait after the callback returns. Destruction joins the thread and so waits for a
 * running callback; it must not happen from inside that callback.
 */
#include "commonui/Repeater.h"

#include "sysutil/kvzLogger.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/thread/thread.hpp>

#include <chrono>
#include <exception>
#include <string>

namespace {

std::wstring widenMessage(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

class Repeater::Impl {
public:
    using Callback = std::function<void(int)>;
    using Clock = std::chrono::steady_clock;

    // The work guard keeps run() from returning while no timer is pending.
    Impl() : m_work(boost::asio::make_work_guard(m_service)), m_thread([this] { runIoService(); }) {}

    ~Impl()
    {
        // Emptying the callback also stops a wait that had already expired
        // from arming the timer again.
        boost::asio::post(m_service, [this] {
            m_callback = Callback();
            m_timer.cancel();
        });
        // With the guard gone, run() returns once the cleanup posted above and the cancelled wait
        // are handled, which lets the join finish.
        m_work.reset();
        m_thread.join();
    }

    void post(Callback function, int delay, int interval)
    {
        boost::asio::post(m_service, [this, function = std::move(function), delay, interval]() mutable {
            handleRequest(std::move(function), delay, interval);
        });
    }

private:
    void handleRequest(Callback function, int delay, int interval)
    {
        m_timer.cancel();
        // An empty function or a delay of 0 or less is a stop: the timer is already cancelled and
        // the callback is left empty.
        m_callback = (function && delay > 0) ? std::move(function) : Callback();
        if (!m_callback)
            return;
        const Clock::time_point start = Clock::now();
        m_timer.expires_at(start + std::chrono::milliseconds(delay));
        wait(start, 0, interval);
    }

    void wait(Clock::time_point start, int count, int interval)
    {
        // A cancelled wait's handler runs after a newer schedule is set, so
        // each wait carries the generation it belongs to.
        const unsigned generation = ++m_generation;
        m_timer.async_wait([this, start, count, interval, generation](const boost::system::error_code& error) {
            if (generation != m_generation)
                return;
            onTimer(start, count, interval, error);
        });
    }

    void onTimer(Clock::time_point start, int count, int interval, const boost::system::error_code& error)
    {
        if (!m_callback || error == boost::asio::error::operation_aborted)
            return;
        if (error) {
            kvzLogger::kvzLogHelper(__FILE__, "Repeater::Impl::onTimer", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"%s", widenMessage(error.message()).c_str());
            m_callback = Callback();
            return;
        }
        // k is the last period due, counted from start. With interval 100 and count 2, a call at
        // 350 ms gives k = 3 and passes 1; at 560 ms the loop raises k to 5 and passes 3.
        int k = count + 1;
        if (interval > 0) {
            const Clock::time_point now = Clock::now();
            while (start + std::chrono::milliseconds(static_cast<long long>(interval) * (k + 1)) < now)
                ++k;
        }
        m_callback(k - count);
        // A one-time schedule has interval 0 and ends here after its single call.
        if (interval <= 0 || !m_callback) {
            m_callback = Callback();
            return;
        }
        // The wait runs from the callback's return, so calls can drift; start stays fixed, and k
        // makes up for the lost periods.
        m_timer.expires_after(std::chrono::milliseconds(interval));
        wait(start, k, interval);
    }

    void runIoService()
    {
        try {
            m_service.run();
        } catch (const std::exception& e) {
            kvzLogger::kvzLogHelper(__FILE__, "Repeater::Impl::runIoService", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Repeater thread exception: %s", widenMessage(e.what()).c_str());
        }
    }

    boost::asio::io_context m_service;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    boost::asio::steady_timer m_timer{m_service};
    Callback m_callback;
    unsigned m_generation = 0;
    // Declared last because the thread starts during construction and uses the members above.
    boost::thread m_thread;
};

Repeater::Repeater() : m_impl(std::make_unique<Impl>()) {}
Repeater::Repeater(Repeater&& other) noexcept = default;
Repeater& Repeater::operator=(Repeater&& other) noexcept
{
    // Joins the old thread first, so the old callback can no longer run when the other schedule is
    // taken over.
    m_impl.reset();
    m_impl = std::move(other.m_impl);
    return *this;
}
Repeater::~Repeater() = default;

void Repeater::start(std::function<void(int)> function, int interval) const
{
    // A moved-from Repeater has no Impl and ignores the call.
    if (m_impl)
        m_impl->post(std::move(function), interval, interval);
}

void Repeater::once(std::function<void()> function, int delay) const
{
    if (!m_impl)
        return;
    // An empty function must stay an empty wrapper, which handleRequest takes as a stop; wrapped,
    // it would throw when called.
    Impl::Callback wrapped;
    if (function)
        wrapped = [function = std::move(function)](int) { function(); };
    m_impl->post(std::move(wrapped), delay, 0);
}

void Repeater::stop() const
{
    if (m_impl)
        m_impl->post(Impl::Callback(), 0, 0);
}
