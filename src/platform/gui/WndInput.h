#pragma once

#include <QObject>

class CWnd;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPoint;
class QWheelEvent;
class QWidget;

// Turns the pointer, wheel, key and focus events of a system window's widget
// into the window's messages, each pointer and wheel message after a
// WM_NCHITTEST that may let it through to what lies beneath: WM_MOUSEMOVE, WM_LBUTTONDOWN/UP and
// WM_RBUTTONDOWN/UP at client points, WM_MOUSEWHEEL (at the screen point, as
// the platform gives it), WM_KEYDOWN, WM_CHAR and WM_KEYUP, WM_SETFOCUS and
// WM_KILLFOCUS (keys offered first to PreTranslateMessage, Alt with a key
// giving WM_SYSKEYDOWN), and the WM_MOUSELEAVE a window asked for
// (TrackMouseEvent) when the pointer leaves its widget. While a window holds the capture, pointer messages go to it,
// at points in its own client coordinates.
//
// A plain window's widget does nothing more with the events; a standard
// control still handles them itself after its window has had the message.
class WndInput : public QObject {
public:
    // Watches widget, which owns this object from then on.
    WndInput(CWnd* owner, QWidget* widget, bool standardControl);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // WM_NCHITTEST at the screen point: false when the window lets the
    // input through.
    bool reachesWindow(const QPoint& screen);
    void pointer(const QMouseEvent& event);
    void wheel(const QWheelEvent& event);
    // True when the key was eaten before its window had it.
    bool key(const QKeyEvent& event);
    void focus(const QFocusEvent& event);

    CWnd* m_owner;
    bool m_standardControl;
};
