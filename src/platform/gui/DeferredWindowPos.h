#pragma once

#include "platform/CRect.h"

#include <vector>

class CWnd;

// A batch of window moves applied together: Defer records where each window
// goes, End moves them all while their parents hold back painting, so each
// parent repaints once for the whole batch. Z-order is never changed. A
// batch that is not ended moves nothing.
class DeferredWindowPos {
public:
    explicit DeferredWindowPos(int capacity = 0);
    DeferredWindowPos(const DeferredWindowPos&) = delete;
    DeferredWindowPos& operator=(const DeferredWindowPos&) = delete;

    // A null window is skipped.
    void Defer(CWnd* window, int x, int y, int width, int height);
    // The number of moves made; the batch is empty afterwards.
    int End();

private:
    struct Move {
        CWnd* window;
        CRect rect;
    };
    std::vector<Move> m_moves;
};
