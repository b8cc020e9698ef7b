#pragma once

#include "platform/Message.h"

#include <cstdint>
#include <functional>

namespace platform {

// Handles the messages of one window, on the thread that owns the window.
using WindowProcedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// Told of a posted message that its window will never handle (the window was
// destroyed or its thread ended first), so that whatever the message hands
// over in its parameters can be freed.
using DiscardHandler = std::function<void(const MSG&)>;

// A window owned by the calling thread: posted messages wait in that thread's
// queue until its message loop takes them; sent messages run on that thread.
// Windows still alive when their thread ends are destroyed then.
HWND createWindow(WindowProcedure procedure, DiscardHandler discard = {});
// Only the owner thread destroys a window, so that a message it has taken
// from its queue cannot lose its window before it is dispatched. Pending
// posted messages go to the discard handler and waiting sends fail. False
// for a handle that names no window and on another thread.
bool destroyWindow(HWND window);
bool isWindow(HWND window);

// Owner thread only: WM_TIMER with the id reaches the window every elapse
// milliseconds while its thread's loop waits in getMessage; the id, or 0
// for a window of another thread or none. Destroying the window stops them.
std::uintptr_t setTimer(HWND window, std::uintptr_t id, unsigned elapse);
bool killTimer(HWND window, std::uintptr_t id);
// The owner thread's id, or kNoThreadId for a handle that names no window.
std::uint32_t windowThreadId(HWND window);

// Queues the message for the window's thread; false when there is no such
// window (the message is then not taken and its parameters stay the caller's).
bool postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window's procedure: directly on the owner thread, otherwise on the
// owner thread while the caller waits (and meanwhile handles messages sent to
// its own thread). True when the procedure ran; result, when given, receives
// its result. False when the window is missing or went away before it ran.
bool sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);

// Takes the first waiting post of that number to the window out of its
// thread's queue, into msg; false when none waits.
bool removePostedMessage(HWND window, UINT message, MSG& msg);
// The message whose procedure runs on the calling thread (the innermost
// one while procedures nest); null outside a procedure.
const MSG* currentMessage();
// Used by the message queues: runs the procedure of msg's window if the
// calling thread owns that window; false otherwise.
bool callWindowProcedure(const MSG& msg, LRESULT& result);
// Used by a message queue when its thread ends.
void destroyThreadWindows(std::uint32_t threadId);

} // namespace platform
