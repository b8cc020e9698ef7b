#pragma once

#include "platform/gui/GdiplusTypes.h"

#include <cstdint>

// Starting and shutting down the GDI+-style imaging layer. Qt needs no start,
// so the layer only counts the start-ups that have not been shut down: code
// that must run between a library's start and its exit can ask.
namespace Gdiplus {

using ULONG_PTR = std::uintptr_t;

struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = false;
    BOOL SuppressExternalCodecs = false;
};

// A token for the start, non-zero, in *token. InvalidParameter without a
// token or input, UnsupportedGdiplusVersion for a version other than 1. The
// output is not written (there is no background thread to hook).
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
// Ends the start of that token; a token not handed out, or ended, does nothing.
void GdiplusShutdown(ULONG_PTR token);
// How many start-ups are not shut down yet.
int GdiplusStartedCount();

} // namespace Gdiplus
