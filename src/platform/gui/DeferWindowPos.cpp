/*
 * Collects window moves under a handle and carries them out in one go. BeginDeferWindowPos files
 * an empty batch in a process-wide table, DeferWindowPos appends to it, and EndDeferWindowPos
 * takes it out and runs the moves in the order they were added. Windows are kept as handles and
 * looked up again at each step, because a move can destroy other windows.
 */
#include "platform/gui/DeferWindowPos.h"

#include "platform/HandleTable.h"
#include "platform/gui/CWnd.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

struct DeferredPositions {
    struct Move {
        HWND window;
        int x, y, cx, cy;
        UINT flags;
    };
    std::vector<Move> moves;
};

namespace {

// The open batches; a handle that was ended or given up finds nothing.
platform::HandleTable<DeferredPositions>& openBatches()
{
    static platform::HandleTable<DeferredPositions> batches;
    return batches;
}

} // namespace

HDWP BeginDeferWindowPos(int initialCount)
{
    if (initialCount < 0)
        return nullptr;
    auto batch = std::make_shared<DeferredPositions>();
    batch->moves.reserve(static_cast<size_t>(initialCount));
    return static_cast<HDWP>(openBatches().add(std::move(batch)));
}

HDWP DeferWindowPos(HDWP batch, HWND window, HWND, int x, int y, int cx, int cy, UINT flags)
{
    auto open = openBatches().find(batch);
    if (!open)
        return nullptr;
    // Giving up the batch here makes later calls with the same handle fail too, so a caller may
    // check only the final result.
    if (!CWnd::FromHandle(window)) {
        openBatches().remove(batch);
        return nullptr;
    }
    open->moves.push_back({window, x, y, cx, cy, flags});
    return batch;
}

BOOL EndDeferWindowPos(HDWP batch)
{
    auto open = openBatches().find(batch);
    // The handle goes before any move runs, so a handler that ends the same batch again gets
    // false.
    if (!open || !openBatches().remove(batch))
        return false;
    // The parents repaint once, when their updates come back on.
    std::vector<QPointer<QWidget>> held;
    for (const auto& move : open->moves) {
        CWnd* window = CWnd::FromHandle(move.window);
        QWidget* parent = window && window->widget() ? window->widget()->parentWidget() : nullptr;
        // A parent whose updates were already off is not held, so it stays off afterwards.
        if (parent && parent->updatesEnabled() && std::find(held.begin(), held.end(), parent) == held.end()) {
            parent->setUpdatesEnabled(false);
            held.push_back(parent);
        }
    }
    for (const auto& move : open->moves) {
        CWnd* window = CWnd::FromHandle(move.window); // an earlier move's handler may have destroyed it
        if (!window || !window->widget())
            continue;
        const QWidget* widget = window->widget();
        // Kept values are read just before the move, so an earlier move of the same window in this
        // batch counts.
        const int x = (move.flags & SWP_NOMOVE) ? widget->x() : move.x;
        const int y = (move.flags & SWP_NOMOVE) ? widget->y() : move.y;
        const int cx = (move.flags & SWP_NOSIZE) ? widget->width() : move.cx;
        const int cy = (move.flags & SWP_NOSIZE) ? widget->height() : move.cy;
        window->MoveWindow(x, y, cx, cy, true);
    }
    // A parent destroyed during the moves has become null in its QPointer and is skipped.
    for (const auto& parent : held)
        if (parent)
            parent->setUpdatesEnabled(true);
    return true;
}
