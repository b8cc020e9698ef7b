#include "lumbo-image/session/CineReplay.h"

#include "lumbo/lumbo.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace lumbo_image {

int CineReplay::heldNow() const
{
    // The display's count is the number of its newest frame (-1 for none).
    return std::max(lumboGetDisplayFrameCount(mainDisplay(m_mode)) + 1, 0);
}

int CineReplay::lead()
{
    // A frame is processed anew with the history its display keeps:
    // persistence, or a compound's other angles.
    const int persistence = std::max(lumboGetParam("B Persistence"), 0);
    switch (m_mode.layout) {
    case Layout::Compound:
        return std::max({lumboGetParam("BXIQ Num Angles"), persistence, 0});
    case Layout::ColourOverB:
        return std::max(persistence, lumboGetParam("Color Persistence"));
    case Layout::Grey:
    case Layout::StripBesideB:
        return persistence;
    }
    return 0;
}

bool CineReplay::acquire(int frames, std::string& error)
{
    m_lead = lead();
    // And the newest, whose pass the display's other blocks may not hold
    // yet when imaging freezes: it is not replayed.
    const int needed = m_lead + frames + 1;
    int held = heldNow();
    while (held < needed) {
        if (!m_session.nextImage()) {
            error = interrupted() ? "interrupted" : "no frame came for " + std::to_string(kPatience.count()) + " s";
            return false;
        }
        // More frames written than held: the cine is full and gives up its
        // oldest frame for each new one. (Counted before the frames held,
        // which the writer adds to first.) Images alone tell nothing: a
        // display behind on a busy machine draws several frames held before.
        const int written = m_session.imageFrames().frames();
        held = heldNow();
        if (written > held && held < needed) {
            error = "the cine holds " + std::to_string(held) + " of its frames, fewer than the " +
                    std::to_string(needed) + " asked for" +
                    (m_lead ? " with the " + std::to_string(m_lead) + " the first picture needs before it" : "");
            return false;
        }
    }
    // The frames' own rate, from the times they came at.
    m_rate = m_session.imageFrames().framesPerSecond();
    m_session.stop();
    // The last frames collected may still be being processed.
    for (int images = m_session.images();;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int now = m_session.images();
        if (now == images)
            break;
        images = now;
    }
    m_held = heldNow() - 1;
    return true;
}

bool CineReplay::process(int frame)
{
    if (!lumboProcessCineImage(mainDisplay(m_mode), frame))
        return false;
    const bool whole = frame >= m_lead;
    if (whole && m_firstPictured < 0)
        m_firstPictured = frame;
    return whole;
}

} // namespace lumbo_image
