/*
 * Holds two process-wide flags as atomics, so setters and getters may run on different threads
 * without a lock.
 */
#include "Presets/HostMouseFlags.h"

#include <atomic>

namespace hostmouse {
namespace {
std::atomic<bool> g_imaging{true};
std::atomic<bool> g_frozen{false};
} // namespace

void setImaging(bool imaging)
{
    g_imaging = imaging;
}

void setFreeze(bool frozen)
{
    g_frozen = frozen;
}

bool imaging()
{
    return g_imaging;
}

bool frozen()
{
    return g_frozen;
}

} // namespace hostmouse
