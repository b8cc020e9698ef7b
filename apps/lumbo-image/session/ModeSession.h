// One imaging mode run through the SDK's plain functions: its displays set
// up, imaging started, images awaited (a whole sweep of a time strip), and
// imaging stopped. lumbo-image saves and checks around it; the end-to-end
// tests use it to reach the same checks.
#pragma once

#include "lumbo-image/session/BlockFrames.h"
#include "lumbo-image/session/ImageCount.h"
#include "lumbo-image/session/MLines.h"
#include "lumbo-image/session/ModeAim.h"
#include "lumbo-image/checks/ModeChecks.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/session/TimeStrip.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lumbo_image {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// How long the program waits for an image before taking its mode as
// stalled: longer in a sanitized build, whose processing is many times slower.
#ifndef LUMBO_IMAGE_PATIENCE_SECONDS
#define LUMBO_IMAGE_PATIENCE_SECONDS 10
#endif
constexpr std::chrono::seconds kPatience(LUMBO_IMAGE_PATIENCE_SECONDS);

// Set by Ctrl-C (and the other signals that end a run): every wait gives up.
std::atomic<bool>& interrupted();

// The M lines, followed from the collector's thread for as long as the
// process lives.
WallTrace& wallTrace();

// What compound B is held to, measured on plain B.
struct BReference {
    double contrast = -1;
    std::vector<DrawnPoint> points;
};

// Imaging in one mode, from lumboInitMode to lumboStopImage.
class ModeSession {
public:
    // `run`: what the mode is aimed at and checked against; `patience`: how
    // long to wait for an image before taking the mode as stalled (longer
    // for a sanitized build on a loaded machine).
    explicit ModeSession(const ImagingMode& mode, const RunTargets& run = {},
                         std::chrono::seconds patience = kPatience);
    ~ModeSession();
    ModeSession(const ModeSession&) = delete;
    ModeSession& operator=(const ModeSession&) = delete;

    // Sets the mode up and starts imaging; false with the reason in `error`.
    bool start(std::string& error);

    // Waits for an image newer than the last one waited for; false after
    // the patience without one or on an interrupt.
    bool nextImage();

    // Until the time strip holds a whole sweep of the run, the one under
    // way ending (at once for a mode without a strip), and, unless
    // `stripOnly`, M has the lines its check reads; false on a stall or an
    // interrupt. The sweeps are counted from the run's first column, so
    // that the strip read holds the same stretch of the board's time
    // however late the caller comes to it (a busy machine saves its
    // pictures and draws its images later).
    bool wholeSweep(std::chrono::seconds limit = std::chrono::seconds(60), bool stripOnly = false);

    int images() { return m_images.count() - m_first; }
    // The mode's images a second: the pace of its own display's images
    // since its first (ImageCount::perSecond).
    double imagesPerSecond() { return m_images.perSecond(); }
    // Waits for images until those timed for the rate span `seconds`;
    // false on a stall or an interrupt. A short run's images are mostly
    // the batch the display draws at once after its resize, and a
    // compound's come a pass of angles at a time: their pace holds only
    // over several passes.
    bool timeImagesFor(double seconds);
    // Whether the mode's display shows the mode yet: colour once its first
    // colour frames have been processed (the first alone shows none) and two
    // images have been drawn since, as the display draws a little behind the
    // frames that come; a compound image once an image of each of its
    // angles has been drawn since the display was sized.
    bool showsMode();
    // Frames the mode's displays stepped over unprocessed since the images
    // began to count: they came while the display was busy.
    long droppedFrames() const { return dropped() - m_droppedBefore; }
    // The frames of the first cine block (the image frames) written since
    // imaging started, and the rate they came at.
    const BlockFrames& imageFrames() const { return m_imageFrames; }
    // What the checks read beside the images.
    CheckInputs inputs(const BReference& b = {}) const;
    double seconds() const;
    // Stops imaging; the images stay as they were last processed.
    void stop();
    // Stopped, colour over B drawn again of one pass: live, the display
    // lays the newest colour it has over each B frame, which may be of a
    // pass before; from the cine, B's and colour's frames go together by
    // their hardware counters. The newest pass whose colour frame the cine
    // holds (that of the newest B frame may not have come in as imaging
    // stopped); false where none is, the picture then as it was.
    bool drawOnePass();
    // The cine's frame of the pass drawn last; -1 before one is.
    int passFrame() const { return m_passFrame; }
    // Stopped, colour over B drawn again of the pass of the cine's `frame`
    // alone (the frames drawn before it left out of the colour's flash
    // filter); false where the cine holds no colour of it.
    bool drawPass(int frame);

private:
    // The B display as wide as its field of view, no margins beside it,
    // whatever the phantom shows in it: sized from the probe's outer lines
    // once the first image came. Images counted from here on are drawn at
    // that width (a display is resized between two of its images).
    bool fitToDrawnField(std::string& error);

    long dropped() const;
    // The columns the strip has drawn since the run began, brought up to date.
    int stripColumns();
    static void onFrame(void* user, void* data, int block, unsigned tag);

    // M: five seconds of lines for the wall's period, when its lines
    // reach the wall.
    bool enoughLines() const;

    const ImagingMode& m_mode;
    RunTargets m_run;
    std::chrono::seconds m_patience;
    ImageCount& m_images;
    BlockFrames m_imageFrames;
    BlockFrames m_colourFrames;
    // The images drawn when the colour frames were first seen to be enough.
    int m_imagesAtColour = -1;
    int m_passFrame = -1;
    int m_first = 0;
    int m_seen = 0;
    long m_droppedBefore = 0;
    bool m_running = false;
    std::chrono::steady_clock::time_point m_started;
    // The strip's columns since the run began (a mode with a strip alone).
    std::optional<Sweep> m_sinceRun;
};

// What the mode session stopped last held of the frames it followed: the
// frames of the first two cine blocks counted (a Doppler mode's lines are
// in the second), their times kept for the rate, the M lines kept. All but
// the count is bounded whatever the run's length; a benchmark reads it.
struct FramesKept {
    int frames = 0;
    std::size_t frameTimes = 0;
    std::size_t mLines = 0;
};
FramesKept lastFramesKept();

// The speckle contrast of a plain region of the B image and the board's
// point targets as B draws them, imaged anew; a contrast of -1 when B does
// not image or the phantom has no plain region, no points when B does not
// image or none lies in the picture.
BReference bReference(const RunTargets& run, std::chrono::seconds patience = kPatience);

} // namespace lumbo_image
