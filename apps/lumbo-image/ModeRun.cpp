#include "ModeRun.h"

#include "PictureSaver.h"
#include "Pictures.h"
#include "TimeStrip.h"
#include "lumbo/lumbo.h"

#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <cstdio>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace lumbo_image {

namespace {

// Progress on a terminal, rewritten in place; nothing otherwise.
class Progress {
public:
    Progress(const ImagingMode& mode, int total) : m_mode(mode), m_total(total), m_shown(::isatty(STDOUT_FILENO)) {}

    void show(int saved, double imagesPerSecond)
    {
        if (!m_shown)
            return;
        std::printf("\r%s: %d of %d pictures saved, %.1f images/s ", m_mode.name, saved, m_total, imagesPerSecond);
        std::fflush(stdout);
    }
    void clear()
    {
        if (!m_shown)
            return;
        std::printf("\r\033[K");
        std::fflush(stdout);
    }

private:
    const ImagingMode& m_mode;
    int m_total;
    bool m_shown;
};

std::string pictureName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", number);
    return name;
}

// One picture, labelled and saved whole on the calling thread; false with
// why on the error stream.
bool save(QImage picture, const ImagingMode& mode, const PictureLabel& label, const std::filesystem::path& path)
{
    labelPicture(picture, mode, label);
    std::string reason;
    if (saveWhole(picture, path, reason))
        return true;
    std::fprintf(stderr, "lumbo-image: cannot save %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

// Takes the mode's pictures as its images come and offers them to the
// saver, counting what became of every image shown: saved, not saved while
// the saver was full, come between two pictures taken, or come before the
// display showed the mode.
class PictureTaker {
public:
    PictureTaker(const ImagingMode& mode, ModeSession& session, const PictureLabel& label,
                 const std::filesystem::path& folder, int frames, PictureSaver& saver)
        : m_mode(mode), m_session(session), m_label(label), m_folder(folder), m_frames(frames), m_saver(saver),
          m_sweep(mainDisplay(mode)), m_seen(session.images())
    {
    }

    // The newest image, once it is there; `wait`: for room in the saver.
    // False while the display has no picture yet.
    bool take(bool wait)
    {
        std::lock_guard lock(m_mutex);
        const int images = m_session.images();
        const int arrived = images - m_seen;
        if (arrived <= 0 || m_offered >= m_frames)
            return true;
        const bool swept = m_sweep.done();
        // A strip's first lines may come before the B image beside it.
        QImage picture = m_session.showsMode() ? modePicture(m_mode) : QImage();
        m_seen = images;
        if (picture.isNull()) {
            m_early += arrived;
            return false;
        }
        m_between += arrived - 1;
        PictureLabel label = m_label;
        if (m_mode.layout == Layout::StripBesideB)
            label.strip = swept ? "a whole sweep"
                                : std::to_string(m_sweep.columnsAdvanced()) + " of its " +
                                      std::to_string(m_sweep.width()) + " columns new";
        labelPicture(picture, m_mode, label);
        if (m_saver.offer(std::move(picture), m_folder / pictureName(m_offered + 1), wait))
            ++m_offered;
        else
            ++m_busy;
        return true;
    }
    int offered()
    {
        std::lock_guard lock(m_mutex);
        return m_offered;
    }
    // The images shown up to the last one taken and what became of them.
    std::string account()
    {
        std::lock_guard lock(m_mutex);
        std::string text = std::to_string(m_offered + m_busy + m_between + m_early) + " images shown";
        const std::pair<int, const char*> parts[] = {{m_busy, "not saved while the saver was busy"},
                                                     {m_between, "came between two pictures taken"},
                                                     {m_early, "came before the display showed the mode"}};
        std::string rest;
        for (const auto& [count, what] : parts)
            if (count)
                rest += (rest.empty() ? "" : ", ") + std::to_string(count) + " " + what;
        return rest.empty() ? text : text + " (" + rest + ")";
    }

private:
    const ImagingMode& m_mode;
    ModeSession& m_session;
    const PictureLabel& m_label;
    const std::filesystem::path& m_folder;
    const int m_frames;
    PictureSaver& m_saver;
    std::mutex m_mutex;
    Sweep m_sweep;
    int m_seen;
    int m_offered = 0;
    int m_busy = 0;
    int m_between = 0;
    int m_early = 0;
};

} // namespace

void catchInterrupt()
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

int runMode(const ImagingMode& mode, const RunTargets& run, const std::filesystem::path& folder, int frames,
            const PictureLabel& runLabel, bool every)
{
    // Compound B is held to the speckle and the points of plain B, measured first.
    const BReference b = mode.layout == Layout::Compound ? bReference(run) : BReference{};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "lumbo-image: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    ModeSession session(mode, run);
    std::string reason;
    if (!session.start(reason)) {
        std::printf("%-8s %s: did not image: %s\n", mode.name, mode.title, reason.c_str());
        return 1;
    }
    // The depth the mode images, which may be its own.
    PictureLabel label = runLabel;
    label.depthMm = lumboGetParam("b-depth");
    Progress progress(mode, frames);
    // Pictures are encoded and written on the saver's thread; an image that
    // comes while it is full is shown but not saved, and counted, unless
    // every image is to be saved: each is then taken as the display
    // announces it, and imaging waits for the saver.
    PictureSaver saver;
    PictureTaker taker(mode, session, label, folder, frames, saver);
    if (every)
        imageCount().watch([&] { taker.take(true); });
    auto lastPicture = std::chrono::steady_clock::now();
    for (int taken = 0; taken < frames && saver.failure().empty() && session.nextImage();) {
        // A display that announces images but never has one is stuck.
        if (!every && !taker.take(false)) {
            if (std::chrono::steady_clock::now() - lastPicture > kPatience)
                break;
            continue;
        }
        if (taker.offered() > taken)
            lastPicture = std::chrono::steady_clock::now();
        else if (std::chrono::steady_clock::now() - lastPicture > kPatience)
            break;
        taken = taker.offered();
        progress.show(saver.saved(), session.images() / session.seconds());
    }
    imageCount().watch(nullptr);
    saver.drain();
    const int saved = saver.saved();
    if (const std::string failure = saver.failure(); !failure.empty()) {
        progress.clear();
        std::fprintf(stderr, "lumbo-image: %s\n", failure.c_str());
        std::printf("%-8s %s: %d of %d pictures saved\n", mode.name, mode.title, saved, frames);
        return kNotSaved;
    }
    const double rate = session.images() / session.seconds();
    const long dropped = session.droppedFrames();
    const bool swept = saved == frames && session.wholeSweep();
    session.stop();
    progress.clear();
    if (interrupted())
        return kInterrupted;
    if (saved < frames || !swept) {
        std::printf("%-8s %s: %d of %d pictures saved, then no picture for %d seconds\n", mode.name, mode.title,
                    saved, frames, static_cast<int>(kPatience.count()));
        return 1;
    }
    // The last picture shows what the checks read, over a whole sweep.
    if (mode.layout == Layout::StripBesideB)
        label.strip = "a whole sweep";
    if (!save(modePicture(mode), mode, label, folder / pictureName(saved)))
        return kNotSaved;
    bool passed = true;
    std::string checks;
    for (const Check& check : checkMode(mode, session.inputs(b))) {
        passed = passed && check.passed;
        checks += "; " + check.text + (check.passed ? "" : " FAILED");
    }
    std::printf("%-8s %s at %d mm: %d pictures saved of %s, %.1f images/s, %ld frames dropped%s\n", mode.name,
                mode.title, label.depthMm, saved, taker.account().c_str(), rate, dropped, checks.c_str());
    std::fflush(stdout);
    return passed ? 0 : 1;
}

} // namespace lumbo_image
