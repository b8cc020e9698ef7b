#pragma once

#include <string>

// What the panorama's progress window shows: a text line and a bar, shown or
// hidden, kept on top or not, with the running bar's timer on or off.
struct ProgressState {
    std::wstring text;
    int low = 0;
    int high = 100;
    int position = 0;
    int step = 1;
    bool shown = false;
    bool topmost = false;
    bool timerOn = false;

    bool operator==(const ProgressState&) const = default;

    void StepIt();
    // One tick of the running bar: a step, and back to 1 from the upper end.
    void Tick();
};
