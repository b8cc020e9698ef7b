/*
 * Keeps a chain of hook procedures per thread and runs it when the window layer reports a finished
 * message. The report calls only the newest hook; older ones run if each hook passes the call on
 * through CallNextHookEx. The chain is thread-local, so it needs no lock, and a handle is found
 * only on the thread that installed it.
 */
#include "platform/gui/WindowHooks.h"

#include "platform/ThreadId.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace {

struct InstalledHook {
    HHOOK handle;
    HOOKPROC procedure;
};

// The calling thread's chain, newest first.
thread_local std::vector<InstalledHook> threadHooks;

HHOOK newHookHandle()
{
    // Shared by all threads and incremented before use, so the first handle is 1 and not the null
    // that means failure.
    static std::atomic<std::uintptr_t> next{0};
    // Handles only name hooks; they are never dereferenced.
    return reinterpret_cast<HHOOK>(++next);
}

LRESULT callFrom(std::size_t index, int code, WPARAM wParam, LPARAM lParam)
{
    if (index >= threadHooks.size())
        return 0;
    // The procedure pointer is read before the call, so a hook may unhook itself while running.
    return threadHooks[index].procedure(code, wParam, lParam);
}

} // namespace

HHOOK SetWindowsHookEx(int kind, HOOKPROC procedure, HINSTANCE, DWORD threadId)
{
    if (kind != WH_CALLWNDPROCRET || !procedure || threadId != platform::CurrentThreadId())
        return nullptr;
    const HHOOK handle = newHookHandle();
    threadHooks.insert(threadHooks.begin(), InstalledHook{handle, procedure});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    const auto found = std::find_if(threadHooks.begin(), threadHooks.end(),
                                    [hook](const InstalledHook& installed) { return installed.handle == hook; });
    if (found == threadHooks.end())
        return false;
    threadHooks.erase(found);
    return true;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    const auto found = std::find_if(threadHooks.begin(), threadHooks.end(),
                                    [hook](const InstalledHook& installed) { return installed.handle == hook; });
    // A hook that unhooked itself first is no longer found, which ends the chain for this call.
    if (found == threadHooks.end())
        return 0;
    return callFrom(static_cast<std::size_t>(found - threadHooks.begin()) + 1, code, wParam, lParam);
}

namespace platform::gui {

void reportWindowProcedureReturn(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result)
{
    if (threadHooks.empty())
        return;
    CWPRETSTRUCT call;
    call.lResult = result;
    call.lParam = lParam;
    call.wParam = wParam;
    call.message = message;
    call.hwnd = window;
    // The structure lives in this stack frame, so a hook must not keep the pointer after it
    // returns.
    callFrom(0, 0, 0, reinterpret_cast<LPARAM>(&call));
}

} // namespace platform::gui
