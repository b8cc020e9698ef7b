/*
 * Wraps a QOpenGLWidget subclass that forwards Qt's GL and visibility events to caller-supplied
 * functions. The widget is created and shown by the constructor, and Qt then drives set-up,
 * resizing and painting. The outer object reaches it through a QPointer, so its methods do nothing
 * or return an empty result once the parent has deleted the widget.
 */
#include "platform/gui/OpenGlSurface.h"

#include <QEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSurfaceFormat>

namespace platform::gui {

class OpenGlSurface::Widget : public QOpenGLWidget {
public:
    Widget(QWidget* parent, Callbacks callbacks) : QOpenGLWidget(parent), m_callbacks(std::move(callbacks))
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        format.setAlphaBufferSize(8);
        format.setDepthBufferSize(16);
        // The format must be set before the widget first creates its context; a later change would
        // have no effect on it.
        setFormat(format);
        if (parent) {
            setGeometry(parent->rect());
            // A child gets no event when its parent is resized, so the parent's events are watched
            // to keep the surface filling it.
            parent->installEventFilter(this);
        }
    }

protected:
    // Qt calls this before the first resizeGL and paintGL, so resources made here are ready for
    // both.
    void initializeGL() override { call(m_callbacks.initialise); }
    void resizeGL(int width, int height) override
    {
        if (m_callbacks.resize)
            m_callbacks.resize(width, height);
    }
    void paintGL() override { call(m_callbacks.paint); }
    void showEvent(QShowEvent* event) override
    {
        // The base class handles the event first, and the callback hears of the change afterwards.
        QOpenGLWidget::showEvent(event);
        if (m_callbacks.shown)
            m_callbacks.shown(true);
    }
    void hideEvent(QHideEvent* event) override
    {
        QOpenGLWidget::hideEvent(event);
        if (m_callbacks.shown)
            m_callbacks.shown(false);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parentWidget())
            setGeometry(parentWidget()->rect());
        // False lets the parent go on to handle its own event; true would swallow it.
        return false;
    }

private:
    static void call(const std::function<void()>& callback)
    {
        // Calling an empty std::function throws, so callbacks left unset are skipped.
        if (callback)
            callback();
    }

    Callbacks m_callbacks;
};

OpenGlSurface::OpenGlSurface(QWidget* parent, Callbacks callbacks)
    : m_widget(new Widget(parent, std::move(callbacks)))
{
    m_widget->show();
}

OpenGlSurface::~OpenGlSurface()
{
    // Null when the parent has already deleted the widget, and deleting null does nothing. The
    // context goes with the widget, so GL resources need releasing beforehand, between makeCurrent
    // and doneCurrent.
    delete m_widget.data();
}

void OpenGlSurface::update()
{
    if (m_widget)
        m_widget->update();
}

bool OpenGlSurface::makeCurrent()
{
    // Qt creates the context when the widget is first initialised, not in its constructor, so a
    // live widget can still have none.
    if (!m_widget || !m_widget->context())
        return false;
    m_widget->makeCurrent();
    return true;
}

void OpenGlSurface::doneCurrent()
{
    if (m_widget && m_widget->context())
        m_widget->doneCurrent();
}

QImage OpenGlSurface::grabFramebuffer()
{
    return m_widget ? m_widget->grabFramebuffer() : QImage();
}

QWidget* OpenGlSurface::widget() const
{
    return m_widget.data();
}

} // namespace platform::gui
