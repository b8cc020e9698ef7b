#pragma once

#include <QWidget>

class CWnd;
class QMouseEvent;

// The frame of a window with a non-client area: it holds the client area's
// widget, shows the window's non-client picture around it and turns the
// pointer input that lands on it into WM_NC... messages with the window's
// hit-test code (or, while a window holds the capture, into that window's
// client messages).
class NcFrameWidget : public QWidget {
public:
    NcFrameWidget(CWnd* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pointer(QMouseEvent* event, unsigned nonClientMessage, unsigned clientMessage);

    CWnd* m_owner;
};
