#pragma once

#include <string>

// One named LED setting: an LED name of the LED map, or "All LEDs", and the
// state of its two lights (0 both off, 1 the second, 2 the first, 3 both).
struct LEDCommand {
    std::string name;
    int state = 0;
};
