#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QPointer>

#include <functional>

class QWidget;

namespace platform::gui {

// An OpenGL drawing surface inside a window's widget: double buffered RGBA
// with 24 colour bits and a 16-bit depth buffer, drawn through Qt's
// QOpenGLWidget. Its context is current while the callbacks run; the frame
// is shown once paint returns.
class OpenGlSurface {
public:
    struct Callbacks {
        std::function<void()> initialise;
        std::function<void(int width, int height)> resize;
        std::function<void()> paint;
        // The surface became visible (true) or hidden (false).
        std::function<void(bool)> shown;
    };

    // Fills parent; follows its size.
    OpenGlSurface(QWidget* parent, Callbacks callbacks);
    ~OpenGlSurface();
    OpenGlSurface(const OpenGlSurface&) = delete;
    OpenGlSurface& operator=(const OpenGlSurface&) = delete;

    // Asks for a paint at the next turn of the event loop.
    void update();
    // Makes the surface's context current (for set-up and clean-up outside
    // the callbacks); false when it has none yet.
    bool makeCurrent();
    void doneCurrent();
    // The last frame drawn; paints first when none was. Null without a
    // context.
    QImage grabFramebuffer();
    QWidget* widget() const;

private:
    class Widget;
    // The parent may delete the widget with its children first.
    QPointer<QOpenGLWidget> m_widget;
};

} // namespace platform::gui
