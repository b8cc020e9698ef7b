#pragma once

namespace lumbo {

// The Qt application a program without one of its own gets from the
// start-up, and what Qt starts for it. The probe descriptions and presets
// are read with QtXmlPatterns, whose every query makes a network access
// manager: Qt's network configuration starts a "Qt bearer thread" for it,
// and its NetworkManager and connman bearer plugins start Qt's process-wide
// D-Bus thread, which nothing ends before the process does. The SDK reads
// local files only, so the configuration of the application it makes loads
// no bearer plugin; the bearer thread ends with the application, which the
// shut-down deletes. A program's own application is left as it is.
class SdkApplication {
public:
    // Makes the application when the process has none.
    static void Ensure();
    // Deletes the application Ensure made, with what Qt started for it,
    // when called on the thread that made it (the exit's shut-down runs on
    // a thread of its own and leaves it to the process's end).
    static void Release();
};

} // namespace lumbo
