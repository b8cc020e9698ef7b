#include "platform/LogindRestart.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::wstring logindWide(const char* text)
{
    std::wstring wide;
    for (const char* c = text; c && *c; ++c)
        wide.push_back(static_cast<unsigned char>(*c));
    return wide;
}

} // namespace

bool LogindRestart::Reboot(std::wstring& error)
{
    sd_bus* bus = nullptr;
    int result = sd_bus_open_system(&bus);
    if (result < 0) {
        error = L"system bus: " + logindWide(std::strerror(-result));
        return false;
    }
    sd_bus_error busError = SD_BUS_ERROR_NULL;
    result = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", "Reboot", &busError, nullptr, "b", 0);
    if (result < 0)
        error = L"Reboot: " + logindWide(busError.message ? busError.message : std::strerror(-result));
    sd_bus_error_free(&busError);
    sd_bus_flush_close_unref(bus);
    return result >= 0;
}

namespace {
std::mutex g_restartMutex;
std::shared_ptr<ISystemRestart> g_restart;
} // namespace

std::shared_ptr<ISystemRestart> GetSystemRestart()
{
    std::lock_guard lock(g_restartMutex);
    if (!g_restart)
        g_restart = std::make_shared<LogindRestart>();
    return g_restart;
}

void SetSystemRestart(std::shared_ptr<ISystemRestart> restart)
{
    std::lock_guard lock(g_restartMutex);
    g_restart = std::move(restart);
}

} // namespace platform
