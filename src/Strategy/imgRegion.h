#pragma once

#include "sysutil/URect.h"

// One depth region of the automatic B gain: where it lies in the frame, how
// bright it was, how bright it should be and the gain change that takes it
// there.
class imgRegion {
public:
    static constexpr int kSaturated = 255;
    static constexpr int kTooDark = -1;

    imgRegion() = default;
    imgRegion(const imgRegion&) = delete;
    imgRegion& operator=(const imgRegion&) = delete;

    // Sets the rectangle (percent of the frame) and its middle.
    void SetRect(const URect& rect);
    // Measures the region in a pre-scan B frame of width scan lines of height
    // samples (the sample at line x and depth y is byte x * height + y). A
    // region without pixels keeps its former brightness.
    void Measure(const unsigned char* frame, int width, int height);
    void calBrightnessChange(int maxDigitalRange, int fixedAmplification);
    bool needsUpdate() const;
    void SetCompression(double outputPivot, double rejectDB, double compressionDB);

    double m_aveBrightness = 0;
    double m_maxBrightness = 0;
    URect m_rect;
    int m_midX = 0;
    int m_midY = 0;
    int m_midSample = 0;
    int m_startSample = 0;
    int m_endSample = 0;
    double m_adjustDB = 0;
    double m_adjustPercent = 0;
    double m_minBrightness = 0;
    double m_targetBrightness = 0;
    // -1: no valid earlier measurement; a new gain curve is due.
    double m_prevAveBrightness = -1;
    int m_saturation = 0;
    double m_outputPivot = 255;
    double m_rejectDB = 10;
    double m_logCompressionDB = 10;
};
