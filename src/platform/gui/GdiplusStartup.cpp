/*
 * Hands out increasing tokens, the first being 1, and keeps the live ones in a process-wide set
 * behind a mutex. Starting inserts a token, shutting down erases it, and the count is the size of
 * the set.
 */
#include "platform/gui/GdiplusStartup.h"

#include <mutex>
#include <set>

namespace Gdiplus {

namespace {

struct StartTokens {
    std::mutex mutex;
    std::set<ULONG_PTR> live;
    ULONG_PTR next = 1;
};

// Never destroyed: libraries shut down while the process ends.
StartTokens& startTokens()
{
    static auto* tokens = new StartTokens;
    return *tokens;
}

} // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    StartTokens& tokens = startTokens();
    std::lock_guard lock(tokens.mutex);
    *token = tokens.next++;
    tokens.live.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    StartTokens& tokens = startTokens();
    std::lock_guard lock(tokens.mutex);
    // Erasing an absent token is harmless in a set, so ending one twice lowers the count once.
    tokens.live.erase(token);
}

int GdiplusStartedCount()
{
    StartTokens& tokens = startTokens();
    std::lock_guard lock(tokens.mutex);
    return static_cast<int>(tokens.live.size());
}

} // namespace Gdiplus
