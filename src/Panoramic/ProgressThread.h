#pragma once

#include "Panoramic/ProgressState.h"
#include "platform/Message.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CString;

// The progress window's own thread: steered only by thread messages, it
// keeps the window's state and tells an observer (the window on the GUI
// thread) after every change.
class CProgressThread {
public:
    static constexpr UINT kSetText = 0x9000; // wParam: new CString*, owned by the receiver
    static constexpr UINT kStep = 0x9001;
    static constexpr UINT kSetPosition = 0x9002;
    static constexpr UINT kSetRange = 0x9003; // wParam low, lParam high
    static constexpr UINT kShow = 0x9004;
    static constexpr UINT kHide = 0x9005;
    static constexpr UINT kStartTimer = 0x9006;
    static constexpr UINT kStopTimer = 0x9007;
    static constexpr UINT kEnd = 0x9101;
    static constexpr int kTimerMilliseconds = 500;

    using Observer = std::function<void(const ProgressState&)>;

    // Starts the thread and waits until its queue takes messages.
    explicit CProgressThread(Observer observer = {});
    // Ends the thread (as kEnd does) and waits for it.
    ~CProgressThread();
    CProgressThread(const CProgressThread&) = delete;
    CProgressThread& operator=(const CProgressThread&) = delete;

    uint32_t ThreadId() const { return m_threadId; }
    bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Posts kSetText with a copy of text (null: empty the text line).
    bool PostText(const wchar_t* text);
    // Waits until the thread has ended (after kEnd), up to milliseconds (< 0: no limit).
    bool Join(int milliseconds);
    ProgressState State() const;

    // The discard handler of kSetText: frees the string of a message that
    // never reached the thread.
    static void FreeText(const MSG& msg);

private:
    unsigned Run();
    bool Handle(const MSG& msg);
    void Publish();

    Observer m_observer;
    mutable std::mutex m_lock;
    ProgressState m_state;
    std::atomic<uint32_t> m_threadId{0};
    std::unique_ptr<platform::WorkerThread> m_thread;
};
