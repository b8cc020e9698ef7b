#pragma once

#include "platform/CRect.h"

#include <QPointer>

class CWnd;
class QWidget;

// The rectangle shown while the operator drags an edge without the
// content following: a halftone strip above every child of the window it
// is drawn over, which takes no input.
class DragTracker {
public:
    DragTracker() = default;
    ~DragTracker();
    DragTracker(const DragTracker&) = delete;
    DragTracker& operator=(const DragTracker&) = delete;

    // rect in screen coordinates.
    void Show(CWnd* over, const CRect& rect);
    void Hide();
    bool IsShown() const;
    // Where it is shown, in screen coordinates; empty while hidden.
    CRect Rect() const;

private:
    QPointer<QWidget> m_strip;
};
