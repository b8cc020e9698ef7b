/*
 * Runs a worker thread that copies the main window's picture into the page's back buffer and then
 * has the page show it. One mutex guards the state and the copy count, the page's own buffer mutex
 * guards the drawing. The worker lets go of the first while it copies, so pausing or asking for
 * the state does not wait for a copy.
 */
#include "console/ImageMirrorThread.h"

#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/MainWindowPicture.h"

#include <QImage>
#include <QRect>

#include <pthread.h>
#include <sched.h>

namespace {

// The copies must never slow the imaging down.
void lowerMirrorPriority()
{
    // SCHED_IDLE accepts only priority 0, which the empty braces supply.
    sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
}

QRect mirrorQRect(const CRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

} // namespace

ImageMirrorThread::ImageMirrorThread(CWnd& page, const CRect& source, const CRect& destination)
    : m_page(page), m_source(source), m_destination(destination)
{
    // Made here, on the page's own thread: the worker only draws into it.
    page.backBuffer();
    m_thread = std::thread([this] { run(); });
}

ImageMirrorThread::~ImageMirrorThread()
{
    Stop();
}

void ImageMirrorThread::Pause()
{
    std::lock_guard lock(m_mutex);
    // Only a copying thread can be paused; a pause after Stop must not overwrite Stopped, or the
    // loop would not end.
    if (m_state == State::Copying)
        m_state = State::Paused;
}

void ImageMirrorThread::Resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Paused)
            return;
        m_state = State::Copying;
    }
    m_wake.notify_all();
}

void ImageMirrorThread::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_state = State::Stopped;
    }
    m_wake.notify_all();
    // The check lets the destructor call Stop again after an explicit one.
    if (m_thread.joinable())
        m_thread.join();
}

bool ImageMirrorThread::IsPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Paused;
}

int ImageMirrorThread::GetCopies() const
{
    std::lock_guard lock(m_mutex);
    return m_copies;
}

void ImageMirrorThread::run()
{
    lowerMirrorPriority();
    std::unique_lock lock(m_mutex);
    while (true) {
        // Stopped passes this wait too, so a paused thread can still end.
        m_wake.wait(lock, [this] { return m_state != State::Paused; });
        if (m_state == State::Stopped)
            return;
        lock.unlock();
        const bool copied = copyOnce();
        lock.lock();
        if (copied)
            ++m_copies;
        // The period runs from the end of a copy: one that takes 30 ms makes the next start 130 ms
        // after it did. Only a stop cuts the wait short; a pause is noticed at the top of the
        // loop.
        m_wake.wait_for(lock, kPeriod, [this] { return m_state == State::Stopped; });
    }
}

bool ImageMirrorThread::copyOnce()
{
    if (!AfxGetMainWnd())
        return false;
    bool copied = false;
    {
        std::lock_guard buffer(m_page.bufferMutex());
        copied = MainWindowPicture::StretchInto(m_page.backBuffer(), mirrorQRect(m_destination), mirrorQRect(m_source));
    }
    if (copied)
        m_page.ShowBackBuffer();
    return copied;
}
