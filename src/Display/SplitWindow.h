#pragma once

#include "Display/SRegion.h"

#include <vector>

// What the displays of two side-by-side halves in one window share: the
// export of both halves as one image and the regions cut per half.
class SplitWindow {
public:
    // Rows of first then second (each width × height XRGB pixels) into
    // split, which holds twice the width; with swap the halves trade places.
    // Returns split; nothing is copied when a buffer is missing.
    static unsigned char* JoinRows(unsigned char* split, const unsigned char* first, const unsigned char* second,
                                   int width, int height, bool swap);
    // The first region without its flag is cut at its middle; the right
    // part is appended. Returns the region count.
    static int CutFirstUnflagged(std::vector<SRegion>& regions);
};
