// The time strips of the imaging SDK's M and spectrum displays, read
// through its plain functions: when a strip is wholly new, and its picture
// taken while no line comes in.
#pragma once

#include "lumbo-image/session/ImageGrab.h"
#include "lumbo/lumbo.h"

#include <chrono>
#include <thread>

namespace lumbo_image {

// A time strip (M or spectrum) is read once every column holds a line of
// the current run: `Sweep` follows the display's line position until it has
// gone round the strip once.
class Sweep {
public:
    explicit Sweep(int display) : m_display(display) { lumboGetDisplayDimensions(display, &m_width, &m_height); }

    // Call often (well within a sweep); true once a whole strip is new.
    bool done();
    int columnsAdvanced() const { return m_advanced; }
    int width() const { return m_width; }

private:
    int m_display;
    int m_width = 0;
    int m_height = 0;
    int m_last = -1;
    int m_advanced = 0;
};

// A time strip's picture and its newest column, taken while no line came in
// between (the processing thread may still be drawing lines that arrived
// before imaging stopped).
struct Strip {
    RgbImage image;
    int newest = -1;
};

Strip grabStrip(int display);

} // namespace lumbo_image
