// Every frame an image mode (B, colour, compound) acquires made a picture,
// none dropped however slowly pictures are saved: the frames are acquired
// into the cine, imaging is frozen, and each cine frame is processed anew
// into the mode's picture, in the order acquired. (A time strip draws every
// line waiting at once, from the cine too: its pictures are whole sweeps.)
#pragma once

#include "lumbo-image/session/ModeSession.h"
#include "lumbo-image/session/Modes.h"

#include <string>

namespace lumbo_image {

class CineReplay {
public:
    CineReplay(const ImagingMode& mode, ModeSession& session) : m_mode(mode), m_session(session) {}

    // Images until the cine holds the frames the first picture needs
    // before it (a compound's other angles, persistence) and `frames` more,
    // then freezes; false with why in `error` when the cine cannot hold
    // them or imaging stalls.
    bool acquire(int frames, std::string& error);

    // Processes the frames acquired from the oldest on, calling `picture`
    // with each of the `frames` that shows the mode wholly (its number from
    // 1), in order; stops at the first call that gives false. The pictures
    // taken.
    template <typename Take>
    int replay(int frames, Take picture)
    {
        int taken = 0;
        for (int frame = 0; frame < m_held && taken < frames && !interrupted(); ++frame) {
            if (!process(frame))
                continue;
            if (!picture(taken + 1))
                break;
            ++taken;
        }
        return taken;
    }

    // The frames held by the cine when imaging froze, short of the newest.
    int held() const { return m_held; }
    // The frame (from 1) of the first picture.
    int firstPictured() const { return m_firstPictured + 1; }
    // The frames acquired a second, measured while the cine filled.
    double framesPerSecond() const { return m_rate; }

private:
    int heldNow() const;
    // How many frames the mode's first picture needs before it.
    int lead();
    // Processes the cine frame; true when the picture then shows it wholly.
    bool process(int frame);

    const ImagingMode& m_mode;
    ModeSession& m_session;
    int m_lead = 0;
    int m_held = 0;
    int m_firstPictured = -1;
    double m_rate = 0;
};

} // namespace lumbo_image
