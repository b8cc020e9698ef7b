#pragma once

#include <string>
#include <vector>

namespace platform::gui {

// One desktop of the machine's displays, where it lies on the virtual screen.
struct DisplayDevice {
    std::wstring name;
    bool primary = false;
    // A mirroring driver copies another desktop; Qt lists none.
    bool mirroring = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The desktops in the order the system lists them: Qt's screens, or the list
// a test put in place.
std::vector<DisplayDevice> displayDevices();
// A test's own list; null gives the system's back.
void setDisplayDevices(const std::vector<DisplayDevice>* devices);

} // namespace platform::gui
