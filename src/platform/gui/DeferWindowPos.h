#pragma once

#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

// Moving several child windows in one batch: the moves are collected and
// made together when the batch ends, while their parents hold back their
// repaints, so each parent repaints once.
struct DeferredPositions;
using HDWP = DeferredPositions*;

// Flags of a deferred move.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;

// A new, empty batch; initialCount only reserves room. Null for a negative
// count.
HDWP BeginDeferWindowPos(int initialCount);
// Adds a move of a window made through the window layer, in its parent's
// client coordinates (insertAfter is not used: the order stays). The batch
// to use from then on; null when the window is unknown or the batch is not
// open, in which case the whole batch is given up and nothing moves.
HDWP DeferWindowPos(HDWP batch, HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Makes every move of the batch and closes it. False for a batch that is not
// open.
BOOL EndDeferWindowPos(HDWP batch);
