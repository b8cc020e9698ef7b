#pragma once

namespace lumbo {

// The Qt application a program without one of its own gets from the
// start-up; the shut-down deletes it. The SDK starts no thread of Qt's in
// it, nor in a program's own application, which is left as it is: nothing
// the SDK loads makes a network access manager, whose network
// configuration would start Qt's bearer thread (and, through the bearer
// plugins, Qt's process-wide D-Bus thread).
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
