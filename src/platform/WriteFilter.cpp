#include "platform/WriteFilter.h"

#include <mutex>

#include "platform/OverlayRootFilter.h"

namespace platform {

namespace {
std::mutex g_writeFilterMutex;
std::shared_ptr<IWriteFilter> g_writeFilter;
} // namespace

std::shared_ptr<IWriteFilter> GetWriteFilter() {
    std::lock_guard lock(g_writeFilterMutex);
    if (!g_writeFilter)
        g_writeFilter = std::make_shared<OverlayRootFilter>();
    return g_writeFilter;
}

void SetWriteFilter(std::shared_ptr<IWriteFilter> filter) {
    std::lock_guard lock(g_writeFilterMutex);
    g_writeFilter = std::move(filter);
}

} // namespace platform
