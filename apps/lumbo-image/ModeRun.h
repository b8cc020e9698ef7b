// One imaging mode run through the SDK's plain functions: its displays set
// up, imaging started, images awaited (a whole sweep of a time strip), and
// imaging stopped. lumbo-image saves and checks around it; the end-to-end
// tests use it to reach the same checks.
#pragma once

#include "DisplayGeometry.h"
#include "ModeAim.h"
#include "ModeChecks.h"
#include "Modes.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace lumbo_image {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The exit status of a run ended by Ctrl-C.
constexpr int kInterrupted = 130;
// How long the program waits for an image before taking its mode as
// stalled: longer in a sanitized build, whose processing is many times slower.
#ifndef LUMBO_IMAGE_PATIENCE_SECONDS
#define LUMBO_IMAGE_PATIENCE_SECONDS 10
#endif
constexpr std::chrono::seconds kPatience(LUMBO_IMAGE_PATIENCE_SECONDS);
// A mode whose picture could not be written: the run stops (exit status 1),
// the next mode's pictures would go the same way.
constexpr int kNotSaved = -2;

inline std::atomic<bool>& interrupted()
{
    static std::atomic<bool> flag{false};
    return flag;
}

inline void catchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = [](int) { interrupted() = true; };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal stops the run as Ctrl-C does, cleaning up.
    sigaction(SIGHUP, &action, nullptr);
    // Past a file-size limit a write fails with its reason instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

// Counts the images the main display announces, and hands each to a
// watcher when one is set (on the processing thread, the display's image
// still as it announced it).
class ImageCount {
public:
    static void onImage(void* user, int, int) { static_cast<ImageCount*>(user)->arrived(); }

    // Called with every image from now on; an empty one stops that, once
    // a call under way has returned.
    void watch(std::function<void()> watcher)
    {
        std::lock_guard lock(m_watching);
        m_watcher = std::move(watcher);
    }

    // Waits until an image newer than `seen` exists, an interrupt or the
    // time limit; the count then.
    int waitNewer(int seen, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, limit, [&] { return m_images > seen; });
        return m_images;
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_images;
    }

private:
    void arrived()
    {
        {
            std::lock_guard lock(m_watching);
            if (m_watcher)
                m_watcher();
        }
        {
            std::lock_guard lock(m_mutex);
            ++m_images;
        }
        m_arrived.notify_all();
    }

    std::mutex m_watching;
    std::function<void()> m_watcher;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_images = 0;
};

// One count for the whole process: the processing thread may still announce
// an image of a display just after its mode has stopped.
inline ImageCount& imageCount()
{
    static ImageCount count;
    return count;
}

// The M lines, followed from the collector's thread for as long as the
// process lives.
inline WallTrace& wallTrace()
{
    static WallTrace trace;
    return trace;
}

// Counts the frames of one cine block the collector hands on.
class BlockFrames {
public:
    void follow(const void* block, const void* next)
    {
        m_block = static_cast<const char*>(block);
        m_next = static_cast<const char*>(next);
        m_frames = 0;
    }
    static void onFrame(void* user, void* data, int, unsigned)
    {
        auto* counted = static_cast<BlockFrames*>(user);
        const auto* frame = static_cast<const char*>(data);
        if (counted->m_block && frame >= counted->m_block && (!counted->m_next || frame < counted->m_next))
            ++counted->m_frames;
    }
    int frames() const { return m_frames; }

private:
    const char* m_block = nullptr;
    const char* m_next = nullptr;
    std::atomic<int> m_frames{0};
};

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
                         std::chrono::seconds patience = kPatience)
        : m_mode(mode), m_run(run), m_patience(patience)
    {
    }
    ~ModeSession() { stop(); }
    ModeSession(const ModeSession&) = delete;
    ModeSession& operator=(const ModeSession&) = delete;

    // Sets the mode up and starts imaging; false with the reason in `error`.
    bool start(std::string& error)
    {
        const int depth = modeDepth(m_mode, m_run);
        std::string why;
        if (depth && depth != lumboGetParam("b-depth") && !imageDownTo(depth, why)) {
            error = "the configuration " + why;
            return false;
        }
        if (!lumboInitMode(m_mode.number)) {
            error = std::string("the configuration cannot image in ") + m_mode.title;
            return false;
        }
        const Search search = aimMode(m_mode, m_run);
        const int displays = mainDisplay(m_mode) + 1;
        for (int d = 0; d < displays; ++d)
            if (!lumboSetDisplayDimensions(d, kWidth, kHeight)) {
                error = std::string(m_mode.title) + " has no display " + std::to_string(d);
                return false;
            }
        // The B image holds the whole field of view, however wide it is
        // for its depth, with room beside it: the field is drawn a few
        // pixels off the centre its corners give. Its first image then
        // sizes it (fitToDrawnField).
        constexpr int kRoom = 32;
        const int width = wholeFieldWidth(0, kWidth) + kRoom;
        if (!lumboSetDisplayDimensions(0, width, kHeight)) {
            error = std::string(m_mode.title) + " cannot show its field of view " + std::to_string(width) +
                    " pixels wide";
            return false;
        }
        m_first = m_seen = m_images.count();
        m_droppedBefore = dropped();
        lumboSetDisplayCallback(mainDisplay(m_mode), ImageCount::onImage, &m_images);
        // The M lines come after the B frames, in the second cine block.
        if (m_mode.number == 1) {
            wallTrace().follow(lumboGetCineStart(1), lumboGetFrameSize(1), lumboGetParam("M SV Start"),
                               lumboGetParam("M SV Size"), search.from, search.to);
            lumboSetRawDataCallback(WallTrace::onFrame, &wallTrace());
        } else if (m_mode.layout == Layout::ColourOverB) {
            // The colour frames come after the B frames, in the second cine block.
            m_colourFrames.follow(lumboGetCineStart(1), lumboGetCineStart(2));
            m_imagesAtColour = -1;
            lumboSetRawDataCallback(BlockFrames::onFrame, &m_colourFrames);
        } else {
            lumboSetRawDataCallback(nullptr, nullptr);
        }
        if (lumboRunImage() != 1) {
            error = "imaging did not start";
            return false;
        }
        m_running = true;
        m_started = std::chrono::steady_clock::now();
        return fitToDrawnField(error);
    }

    // Waits for an image newer than the last one waited for; false after
    // the patience without one or on an interrupt.
    bool nextImage()
    {
        const auto limit = std::chrono::steady_clock::now() + m_patience;
        while (!interrupted() && std::chrono::steady_clock::now() < limit) {
            const int count = m_images.waitNewer(m_seen, std::chrono::milliseconds(100));
            if (count > m_seen) {
                m_seen = count;
                return true;
            }
        }
        return false;
    }

    // Until the time strip has gone round once since now (at once for a
    // mode without a strip); false on a stall or an interrupt.
    bool wholeSweep(std::chrono::seconds limit = std::chrono::seconds(60))
    {
        if (m_mode.layout != Layout::StripBesideB)
            return true;
        Sweep sweep(mainDisplay(m_mode));
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!interrupted() && std::chrono::steady_clock::now() < end) {
            if (sweep.done() && enoughLines())
                return true;
            m_images.waitNewer(m_images.count(), std::chrono::milliseconds(20));
        }
        return false;
    }

    int images() { return m_images.count() - m_first; }
    // Whether the mode's display shows the mode yet: colour once its first
    // colour frames have been processed (the first alone shows none) and two
    // images have been drawn since, as the display draws a little behind the
    // frames that come; a compound image once each of its angles has come.
    bool showsMode()
    {
        if (m_mode.layout == Layout::ColourOverB) {
            if (m_colourFrames.frames() < 3)
                return false;
            if (m_imagesAtColour < 0)
                m_imagesAtColour = m_images.count();
            return m_images.count() >= m_imagesAtColour + 2;
        }
        if (m_mode.layout == Layout::Compound)
            return images() >= std::max(lumboGetParam("BXIQ Num Angles"), 1);
        return true;
    }
    // Frames the mode's displays stepped over unprocessed since the images
    // began to count: they came while the display was busy.
    long droppedFrames() const { return dropped() - m_droppedBefore; }
    // What the checks read beside the images.
    CheckInputs inputs(const BReference& b = {}) const
    {
        return {m_run.phantom, b.contrast, m_mode.number == 1 ? &wallTrace() : nullptr, b.points};
    }
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    }
    // Stops imaging; the images stay as they were last processed.
    void stop()
    {
        if (!m_running)
            return;
        lumboStopImage();
        if (m_mode.layout == Layout::ColourOverB)
            lumboSetRawDataCallback(nullptr, nullptr);
        m_running = false;
    }

private:
    // The B display as wide as the field it draws, no margins beside it:
    // sized from its first image. Images counted from here on are drawn at
    // that width (a display is resized between two of its images).
    bool fitToDrawnField(std::string& error)
    {
        if (!nextImage()) {
            error = "no image came";
            return false;
        }
        const GreyImage image = grabGrey(0);
        const int width = drawnFieldWidth(image);
        if (image.pixels.empty() || width == image.width)
            return true;
        if (!lumboSetDisplayDimensions(0, width, image.height)) {
            error = std::string(m_mode.title) + " cannot be drawn " + std::to_string(width) + " pixels wide";
            return false;
        }
        m_first = m_seen = m_images.count();
        m_droppedBefore = dropped();
        return true;
    }

    long dropped() const
    {
        long sum = 0;
        for (int d = 0; d <= mainDisplay(m_mode); ++d)
            sum += std::max(lumboGetDisplayDroppedFrames(d), 0L);
        return sum;
    }

    // M: five seconds of lines for the wall's period, when its lines
    // reach the wall.
    bool enoughLines() const
    {
        const int linePeriod = lumboGetParam("M LRP");
        return m_mode.number != 1 || !wallTrace().searching() ||
               (linePeriod > 0 && wallTrace().depths().size() >= static_cast<std::size_t>(5e6 / linePeriod));
    }

    const ImagingMode& m_mode;
    RunTargets m_run;
    std::chrono::seconds m_patience;
    ImageCount& m_images = imageCount();
    BlockFrames m_colourFrames;
    // The images drawn when the colour frames were first seen to be enough.
    int m_imagesAtColour = -1;
    int m_first = 0;
    int m_seen = 0;
    long m_droppedBefore = 0;
    bool m_running = false;
    std::chrono::steady_clock::time_point m_started;
};

// The speckle contrast of a plain region of the B image and the board's
// point targets as B draws them, imaged anew; a contrast of -1 when B does
// not image or the phantom has no plain region, no points when B does not
// image or none lies in the picture.
inline BReference bReference(const RunTargets& run, std::chrono::seconds patience = kPatience)
{
    if (!run.phantom)
        return {};
    ModeSession b(kModes[0], run, patience);
    std::string reason;
    if (!b.start(reason))
        return {};
    for (int i = 0; i < 3; ++i)
        if (!b.nextImage())
            return {};
    b.stop();
    const ImagedField field = ImagedField::current();
    const Aim<PlainRegion> region = plainRegion(*run.phantom, field);
    return {region.target ? speckleContrast(0, *region.target) : -1,
            drawnPoints(0, grabGrey(0), *run.phantom, pointsInPicture(*run.phantom, field))};
}

// Saves `frames` pictures of the mode into `folder`, checks them and prints
// a line with the image rate and the checks, each picture labelled with
// `label`: 0 when every check passed, 1 when one failed or the mode did not
// image, kNotSaved when a picture could not be written, kInterrupted after
// Ctrl-C.
// `every`: every image the mode's display delivers is saved, imaging
// waiting for the saver, instead of the newest when the saver has room.
struct PictureLabel;
int runMode(const ImagingMode& mode, const RunTargets& run, const std::filesystem::path& folder, int frames,
            const PictureLabel& label, bool every = false);

} // namespace lumbo_image
