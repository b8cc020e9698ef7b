#pragma once

#include "platform/CPoint.h"
#include "platform/CSize.h"
#include "platform/gui/CWnd.h"
#include "widgets/LogoScene.h"

#include <cstdint>
#include <memory>

class CDC;

// The pointer as one animation tick sees it.
struct LogoPointer {
    bool leftDown = false;
    // In the window's client coordinates.
    CPoint cursor;
    // This window is the one under the pointer.
    bool overWindow = false;
};

// The product logo as a small OpenGL scene that turns by itself and that
// the user can grab with the left button and spin. With "logos/about.png" in
// the Icons folder that picture shows alone, turning the same way.
class LogoWnd : public CWnd {
public:
    LogoWnd();
    ~LogoWnd() override;

    // A visible child of parent at rect, without title and with id 0.
    int Create(const RECT& rect, CWnd* parent);
    // The clear colour (0x00BBGGRR) from the next paint on.
    void SetBackgroundColor(unsigned long color);

    // One tick of the animation timer at the performance counter's present
    // value, for a client area of that size; true when the scene turned
    // (and the window was invalidated).
    bool Animate(const LogoPointer& pointer, CSize client);
    // What showing the window does to the animation's clock.
    void StartClock();
    const LogoScene& scene() const { return *m_scene; }
    // The frame on the window's surface; null before it has one.
    QImage GrabFrame();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnDestroy() override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnKillFocus(CWnd* newWindow) override;
    void OnPaint() override;
    void OnShowWindow(BOOL show, UINT status);
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(std::uintptr_t id) override;

private:
    void setUpScene();
    void loadTextures();
    void setUpLights();
    void paintScene();
    void resizeScene(int width, int height);
    std::int64_t elapsedMilliseconds(std::int64_t now) const;

    std::uintptr_t m_timerId = 0;
    CPoint m_lastPoint;
    bool m_dragging = false;
    bool m_buttonWasDown = false;
    std::int64_t m_frequency = 0;
    std::int64_t m_lastTime = 0;
    std::unique_ptr<LogoScene> m_scene;
    std::unique_ptr<platform::gui::OpenGlSurface> m_surface;
};
