#pragma once

#include <array>

class KvzProbe;

// The ideal receive delay of each of the 64 aperture positions of a focus and
// the five straight segments that follow it from the depth where the position
// joins the aperture down to the focus. Depths in micrometres along the
// normal of the array's centre, delays in 40 MHz samples.
class FocusDelayModel {
public:
    struct Segments {
        double startDepth = 0.0;
        double startDelay = 0.0;
        double focusDelay = 0.0;
        // Delay change per depth sample of each segment.
        std::array<double, 5> slopes{};
    };

    // fraction: where the aperture centre lies between two elements, 0 to 1.
    FocusDelayModel(const KvzProbe& probe, double fraction, int focusDistance, int steeringAngle, int vsound,
                    int fNumber);

    double delay(int position, double depth) const;
    Segments segments(int position) const;

    // Micrometres of one depth sample: sound out and back in one period.
    double depthSample() const { return m_depthSample; }

private:
    enum class Array { Flat, Convex, None };
    // Where an element lies: lateral offset and depth of its face.
    struct Element {
        double x;
        double z;
    };

    Element element(int position) const;
    double delay(const Element& e, double depth) const;
    // The depth between a and b at which the delay reaches target.
    double search(const Element& e, double target, double a, double b) const;

    Array m_array;
    double m_tan;
    double m_centre;
    double m_pitch;
    double m_radius;
    double m_angleStep;
    double m_samplesPerMicron;
    double m_depthSample;
    double m_focusDepth;
    double m_fNumber;
};
