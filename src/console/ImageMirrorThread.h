#pragma once

#include "platform/CRect.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CWnd;

// The copy thread of the image mirror page: ten times a second it copies a
// part of the main window's picture, stretched, into the page's back buffer
// and has the page show it. Pause, resume and stop take effect between two
// copies; stop waits for the thread to end.
class ImageMirrorThread {
public:
    static constexpr std::chrono::milliseconds kPeriod{100};

    // The source in the main window's client coordinates, the destination
    // in the page's. The thread starts at once, copying.
    ImageMirrorThread(CWnd& page, const CRect& source, const CRect& destination);
    ~ImageMirrorThread();
    ImageMirrorThread(const ImageMirrorThread&) = delete;
    ImageMirrorThread& operator=(const ImageMirrorThread&) = delete;

    void Pause();
    void Resume();
    void Stop();

    std::thread::id GetId() const { return m_thread.get_id(); }
    bool IsPaused() const;
    // Pictures copied so far.
    int GetCopies() const;

private:
    enum class State { Copying, Paused, Stopped };

    void run();
    // False when there was nothing to copy from.
    bool copyOnce();

    CWnd& m_page;
    const CRect m_source;
    const CRect m_destination;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    State m_state = State::Copying;
    int m_copies = 0;
    std::thread m_thread;
};
