#pragma once

#include <array>

// The imaging variables of one zone window, indexed as the image zone fills
// them: layout, micrometres per pixel of up to four images, Doppler and
// panoramic values.
enum tMeasurementVariable : unsigned int {
    mvLayout = 0,
    mvMicronsX = 1,
    mvMicronsY = 2,
    mvLRP = 3,
    mvSV = 4,
    mvBaseline = 5,
    mvInvert = 6,
    mvPRP = 7,
    mvPRP2 = 8,
    mvFreq = 9,
    mvMicronsX2 = 10,
    mvMicronsY2 = 11,
    mvMicronsX3 = 12,
    mvMicronsY3 = 13,
    mvMicronsX4 = 14,
    mvMicronsY4 = 15,
    mvPanoView = 16,
    mvPanoZoom = 17,
    mvImtBoundary1 = 18,
    mvImtBoundary2 = 19,
    mvImtBoundary3 = 20,
    mvImtHighThreshold = 21,
    mvImtLowThreshold = 22,
    mvCount = 23,
};

class MeasurementVar {
public:
    // 0 for an index past the last variable.
    int GetValue(unsigned int index) const { return index < mvCount ? m_values[index] : 0; }
    void SetValue(unsigned int index, int value)
    {
        if (index < mvCount)
            m_values[index] = value;
    }

private:
    std::array<int, mvCount> m_values{};
};
