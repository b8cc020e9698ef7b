/*
 * Records window moves and applies them in order in End, with painting of the parents switched off
 * meanwhile. The batch holds plain window pointers, so each window must outlive the call to End,
 * which then leaves the object ready for reuse.
 */
#include "platform/gui/DeferredWindowPos.h"

#include "platform/gui/CWnd.h"

#include <QWidget>

#include <algorithm>

DeferredWindowPos::DeferredWindowPos(int capacity)
{
    // A negative capacity would turn into a huge unsigned size and make reserve throw.
    m_moves.reserve(static_cast<std::size_t>(std::max(capacity, 0)));
}

void DeferredWindowPos::Defer(CWnd* window, int x, int y, int width, int height)
{
    if (window)
        m_moves.push_back({window, CRect(CPoint(x, y), CSize(width, height))});
}

int DeferredWindowPos::End()
{
    std::vector<QWidget*> held;
    for (const Move& move : m_moves) {
        QWidget* parent = move.window->widget() ? move.window->windowWidget()->parentWidget() : nullptr;
        if (parent && parent->updatesEnabled() && std::find(held.begin(), held.end(), parent) == held.end()) {
            parent->setUpdatesEnabled(false);
            held.push_back(parent);
        }
    }
    for (const Move& move : m_moves)
        move.window->MoveWindow(move.rect.left, move.rect.top, move.rect.Width(), move.rect.Height(), false);
    for (QWidget* parent : held)
        parent->setUpdatesEnabled(true);
    const int moved = static_cast<int>(m_moves.size());
    m_moves.clear();
    return moved;
}
