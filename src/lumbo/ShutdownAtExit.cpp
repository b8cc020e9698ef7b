#include "lumbo/ShutdownAtExit.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace lumbo {

namespace {

// Constant-initialised and never destroyed: read by a shut-down registered
// before the start-up, which runs after every static object made since.
constinit std::atomic<ShutdownAtExit::Shutdown> registered{nullptr};
constinit std::atomic<bool> ended{false};
constinit thread_local bool threadLocalsGone = false;

// Destroyed with the thread's other thread-local objects.
struct ThreadLocalsWatch {
    ~ThreadLocalsWatch() { threadLocalsGone = true; }
};

void watchThisThread()
{
    thread_local ThreadLocalsWatch watch;
    (void)watch;
}

// On a thread of its own, whichever thread exits.
void shutDownAtExit()
{
    if (ShutdownAtExit::Shutdown shutdown = registered.load(); shutdown && !ended.load())
        std::thread(shutdown).join();
    ended = true;
}

} // namespace

ShutdownAtExit::ShutdownAtExit(Shutdown shutdown) : m_shutdown(shutdown)
{
    watchThisThread();
}

ShutdownAtExit::~ShutdownAtExit()
{
    if (registered.exchange(m_shutdown) == nullptr)
        std::atexit(shutDownAtExit);
}

bool ShutdownAtExit::Ended()
{
    return ended.load();
}

bool ShutdownAtExit::PastThreadLocals()
{
    return threadLocalsGone;
}

} // namespace lumbo
