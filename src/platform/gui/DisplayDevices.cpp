/*
 * Lists the displays, either from a list installed with setDisplayDevices or from Qt's screens.
 * The installed list is shared by the process, guarded by a mutex and copied both in and out, so
 * callers never hold a reference into it.
 */
#include "platform/gui/DisplayDevices.h"

#include <QGuiApplication>
#include <QScreen>

#include <mutex>
#include <optional>

namespace platform::gui {

namespace {

struct DisplayDeviceOverride {
    std::mutex mutex;
    std::optional<std::vector<DisplayDevice>> devices;
};

DisplayDeviceOverride& displayOverride()
{
    static DisplayDeviceOverride state;
    return state;
}

} // namespace

std::vector<DisplayDevice> displayDevices()
{
    {
        DisplayDeviceOverride& state = displayOverride();
        std::lock_guard lock(state.mutex);
        // An installed empty list still counts and reports no displays; only a null passed to
        // setDisplayDevices brings Qt's screens back.
        if (state.devices)
            return *state.devices;
    }
    std::vector<DisplayDevice> devices;
    // Without a Qt GUI application there are no screens to ask for, so the list is empty.
    if (!qGuiApp)
        return devices;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        devices.push_back({screen->name().toStdWString(), screen == primary, false, g.x(), g.y(), g.width(),
                           g.height()});
    }
    return devices;
}

void setDisplayDevices(const std::vector<DisplayDevice>* devices)
{
    DisplayDeviceOverride& state = displayOverride();
    std::lock_guard lock(state.mutex);
    if (devices)
        state.devices = *devices;
    else
        state.devices.reset();
}

} // namespace platform::gui
