/*
 * Each window operation is queued as a closure for the GUI thread, while pictures are drawn into
 * the back buffer on the calling thread. The popup object and its closures share one State, whose
 * mutex guards the window, the last picture and the wanted visibility. Calls made before the
 * window exists only record their wish there, and the creating closure applies it. The state's
 * mutex is taken before the window's buffer mutex.
 */
#include "platform/gui/BackBufferPopup.h"

#include "platform/gui/CWnd.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <deque>
#include <functional>
#include <mutex>

namespace platform::gui {

namespace {

// Repaints from the last picture when Qt asks for a fresh paint.
class PopupWnd : public CWnd {
public:
    void setPicture(const QImage& picture)
    {
        std::lock_guard lock(bufferMutex());
        m_picture = picture;
        drawPicture();
        ShowBackBuffer();
    }

protected:
    void OnPaint() override
    {
        std::lock_guard lock(bufferMutex());
        drawPicture();
    }

private:
    void drawPicture()
    {
        QPainter painter(&backBuffer());
        // Source mode replaces the old pixels, alpha included, instead of blending a translucent
        // picture over the previous one.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_picture);
    }

    QImage m_picture;
};

// Work for the GUI thread, handed over under a lock of ours; Qt's queue
// carries only the call that runs it.
struct GuiWork {
    std::mutex mutex;
    std::deque<std::function<void()>> pending;
};

GuiWork& guiWork()
{
    // Allocated once and kept until the process ends, so a thread that posts work during static
    // destruction still finds the queue.
    static GuiWork* work = new GuiWork;
    return *work;
}

void runGuiWork()
{
    for (;;) {
        // Taken out under the lock but run after it is released, so work may itself call
        // onGuiThread without deadlocking. One run empties the queue; later queued runs find
        // nothing and return.
        std::function<void()> next;
        {
            std::lock_guard lock(guiWork().mutex);
            if (guiWork().pending.empty())
                return;
            next = std::move(guiWork().pending.front());
            guiWork().pending.pop_front();
        }
        next();
    }
}

void onGuiThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the work is dropped, not kept for later.
    if (!app)
        return;
    {
        std::lock_guard lock(guiWork().mutex);
        guiWork().pending.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(app, &runGuiWork, Qt::QueuedConnection);
}

} // namespace

// Each queued closure holds a shared_ptr to this, so it outlives the BackBufferPopup that posted
// the work.
struct BackBufferPopup::State {
    std::mutex mutex;
    std::unique_ptr<PopupWnd> window;
    QImage picture;
    bool visible = false;
    bool gone = false;
};

BackBufferPopup::BackBufferPopup(const CRect& rect, const std::wstring& title)
    : m_state(std::make_shared<State>())
{
    onGuiThread([state = m_state, rect, title] {
        std::lock_guard lock(state->mutex);
        // The popup was destroyed before the GUI thread got here, so no window is made.
        if (state->gone)
            return;
        auto window = std::make_unique<PopupWnd>();
        if (!window->CreateEx(0, nullptr, title.c_str(), 0, rect, nullptr, 0))
            return;
        window->widget()->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window->widget()->setAttribute(Qt::WA_ShowWithoutActivating);
        window->widget()->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        // The buffer exists at its size before the owning thread draws.
        window->backBuffer();
        if (!state->picture.isNull())
            window->setPicture(state->picture);
        if (state->visible)
            window->widget()->show();
        state->window = std::move(window);
    });
}

BackBufferPopup::~BackBufferPopup()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->gone = true;
    }
    onGuiThread([state = m_state] {
        std::unique_ptr<PopupWnd> window;
        {
            // The window is moved out under the lock but destroyed after it is released, so
            // DestroyWindow does not run with the state locked.
            std::lock_guard lock(state->mutex);
            window = std::move(state->window);
        }
        if (window)
            window->DestroyWindow();
    });
}

void BackBufferPopup::show(bool visible)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->visible = visible;
    }
    // Visibility is read when the closure runs, not when it is posted: after a quick show(true)
    // and show(false) both closures may apply false.
    onGuiThread([state = m_state] {
        std::lock_guard lock(state->mutex);
        if (state->window)
            state->window->widget()->setVisible(state->visible);
    });
}

void BackBufferPopup::showPicture(const QImage& picture)
{
    std::lock_guard lock(m_state->mutex);
    // Kept even when the window exists or is still to come; a window made later starts with the
    // latest picture.
    m_state->picture = picture;
    if (m_state->window)
        m_state->window->setPicture(picture);
}

} // namespace platform::gui
