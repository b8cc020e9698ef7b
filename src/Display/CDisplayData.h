#pragma once

#include "utility/uData.h"

#include <string>

// One processed frame as a display kind hands it to its listeners. The
// record never owns the image: it stays valid until the kind's next
// processing.
class CDisplayData {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };

    CDisplayData() = default;
    CDisplayData(const CDisplayData&) = default;
    CDisplayData& operator=(const CDisplayData&) = default;
    ~CDisplayData() { image = nullptr; }

    // Records are not written to files.
    void Save(std::wstring path) const { (void)path; }

    uData kind = static_cast<uData>(0);
    // Scan-converted kinds: pixels per row and rows; pre-scan and RF kinds:
    // scan lines and samples per line.
    int width = -1;
    int height = -1;
    int bitsPerSample = -1;
    Point region[4];
    // Compound angles of the compound display's pre-scan record; 0 means no cycle.
    int reservedCount = 0;
    const unsigned char* image = nullptr;
    bool newFrame = false;
};
