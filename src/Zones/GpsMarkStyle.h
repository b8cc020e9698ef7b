#pragma once

#include "platform/gui/GdiTypes.h"

// How a mark or an organ point is drawn from its signed distance d to the
// image plane (mm, positive in front): green inside the in-plane distance b,
// towards red in front of it and towards blue behind it, smaller the farther
// it lies, up to the view depth D, beyond which a fading mark is not drawn.
struct GpsMarkStyle {
    static constexpr double kDefaultViewDepth = 10;
    static constexpr double kDefaultInPlane = 2;

    struct Depths {
        double inPlane = kDefaultInPlane;
        double viewDepth = kDefaultViewDepth;
    };

    // The profile's "InplaneInMM" and "MaxViewDepthInMM". The colour and the
    // size divide by D and by D - b: a view depth of 0 or one not above the
    // in-plane distance falls back to 10 and 2, with one warning per process.
    static Depths Checked(double inPlane, double viewDepth);

    bool drawn = true;
    COLORREF colour = 0;
    int size = 0;
    // The larger label font, for a mark within the in-plane distance.
    bool nearFont = false;

    static GpsMarkStyle Of(double distance, const Depths& depths, bool scaleBrightness, bool fadeOut,
                           bool sameSize);
};
