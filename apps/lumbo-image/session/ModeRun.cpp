#include "lumbo-image/session/ModeRun.h"

#include "lumbo-image/session/CineReplay.h"
#include "lumbo-image/output/PictureSaver.h"
#include "lumbo-image/output/Pictures.h"
#include "lumbo-image/session/StoppingSignals.h"
#include "lumbo-image/session/TellingPass.h"
#include "lumbo-image/session/TimeStrip.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <csignal>
#include <string>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace lumbo_image {

namespace {

// The least time the images are timed over for the mode's rate: fourteen
// passes of a compound image at the deepest depth (120 mm), whose pace is
// read over the later half of them.
constexpr double kRateSeconds = 1.0;

// "40 s", "3 min 18 s", "2 h 05 min".
std::string duration(double seconds)
{
    const long whole = std::lround(std::max(seconds, 0.0));
    char text[32];
    if (whole < 60)
        std::snprintf(text, sizeof text, "%ld s", whole);
    else if (whole < 3600)
        std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole / 60 % 60);
    return text;
}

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
    // Pictures of whole sweeps, each `sweepSeconds` long (0 while unknown).
    void showSweeps(int saved, double sweepSeconds)
    {
        if (!m_shown)
            return;
        std::printf("\r%s: %d of %d sweeps saved", m_mode.name, saved, m_total);
        if (sweepSeconds > 0)
            std::printf(", about %s left", duration((m_total - saved) * sweepSeconds).c_str());
        std::printf("\033[K");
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

// How long a time strip takes to go round once, from the pace of its
// first columns: known once an eighth of the strip has been drawn.
class SweepPace {
public:
    explicit SweepPace(int display) : m_sweep(display), m_begun(std::chrono::steady_clock::now()) {}

    // Call often; the seconds a sweep takes, 0 while not yet known.
    double seconds()
    {
        if (m_seconds > 0 || m_sweep.width() <= 0)
            return m_seconds;
        m_sweep.done();
        const int advanced = m_sweep.columnsAdvanced();
        if (advanced >= std::max(m_sweep.width() / 8, 1)) {
            m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_begun).count() *
                        m_sweep.width() / advanced;
            m_fillLeft = m_seconds * std::max(1.0 - double(advanced) / m_sweep.width(), 0.0);
        }
        return m_seconds;
    }
    // What was left of the strip's first fill when the pace became known.
    double fillLeft() const { return m_fillLeft; }

private:
    Sweep m_sweep;
    std::chrono::steady_clock::time_point m_begun;
    double m_seconds = 0;
    double m_fillLeft = 0;
};

// Takes the mode's pictures as its images come and offers them to the
// saver, counting what became of every image shown: saved, not saved while
// the saver was full, come between two pictures taken, or come before the
// display showed the mode (a strip's whole sweep).
class PictureTaker {
public:
    // `sweeps`: a strip's pictures one a sweep, each taken once the strip
    // has gone round anew since the one before.
    PictureTaker(const ImagingMode& mode, ModeSession& session, const PictureLabel& label,
                 const std::filesystem::path& folder, int frames, PictureSaver& saver, bool sweeps)
        : m_mode(mode), m_session(session), m_label(label), m_folder(folder), m_frames(frames), m_saver(saver),
          m_sweeps(sweeps), m_sweep(mainDisplay(mode)), m_seen(session.images())
    {
    }

    // The newest image, once it is there. False while the display does not
    // show the mode yet.
    bool take()
    {
        const int images = m_session.images();
        const int arrived = images - m_seen;
        if (arrived <= 0 || m_offered >= m_frames)
            return true;
        // A strip's first lines may come before the B image beside it.
        const bool swept = m_mode.layout != Layout::StripBesideB || m_sweep.done();
        QImage picture = swept && m_session.showsMode() ? modePicture(m_mode) : QImage();
        m_seen = images;
        if (picture.isNull()) {
            m_early += arrived;
            return false;
        }
        m_between += arrived - 1;
        labelPicture(picture, m_mode, m_label);
        if (m_saver.offer(std::move(picture), m_folder / pictureName(m_offered + 1), m_sweeps))
            ++m_offered;
        else
            ++m_busy;
        if (m_sweeps)
            m_sweep = Sweep(mainDisplay(m_mode));
        return true;
    }
    int offered() const { return m_offered; }
    bool unsaved() const { return m_busy + m_between + m_early > 0; }
    // The `saved` pictures of the images shown up to the last one taken,
    // and, `detailed`, what became of those not saved: a researcher seldom
    // needs that on the line.
    std::string account(int saved, bool detailed) const
    {
        const std::string shown = counted(m_offered + m_busy + m_between + m_early, "image", "images");
        if (m_sweeps)
            return counted(saved, "picture", "pictures") +
                   " saved, each of a whole sweep drawn after the one before it (" + shown + " shown)";
        if (!detailed)
            return std::to_string(saved) + " of " + shown + " saved";
        const std::string text = counted(saved, "picture", "pictures") + " saved of " + shown + " shown";
        const std::pair<int, const char*> parts[] = {
            {m_busy, "busy"},
            {m_between, "between"},
            {m_early, "early"}};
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
    const bool m_sweeps;
    Sweep m_sweep;
    int m_seen;
    int m_offered = 0;
    int m_busy = 0;
    int m_between = 0;
    int m_early = 0;
};

} // namespace

namespace {

std::atomic<int>& stoppingSignal()
{
    static std::atomic<int> signal{SIGINT};
    return signal;
}

} // namespace

int interruptedStatus()
{
    return 128 + stoppingSignal().load();
}

void catchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = [](int signal) {
        stoppingSignal() = signal;
        interrupted() = true;
    };
    sigemptyset(&action.sa_mask);
    // A closed terminal stops the run as Ctrl-C does, cleaning up.
    const sigset_t stopping = stoppingSignals();
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&stopping, signal) == 1)
            sigaction(signal, &action, nullptr);
    // lumbo-image held them back while this program loaded: one that came
    // meanwhile is taken now.
    sigprocmask(SIG_UNBLOCK, &stopping, nullptr);
    // Past a file-size limit a write fails with its reason instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// What taking a mode's pictures came to: the pictures saved and what they
// are of, the rate, or the run's status when it cannot go on to the checks.
// The account on the mode's line, and with its details in the workings.
struct Taken {
    int status = 0;
    int saved = 0;
    std::string account;
    std::string workings;
};

// The mode's line when an interrupt stopped it: what it saved.
int stoppedStatus(const ImagingMode& mode, int depthMm, int saved, int frames)
{
    std::printf("%-8s %s at %d mm: %d of %d pictures saved, then stopped by an interrupt\n", mode.name, mode.title,
                depthMm, saved, frames);
    std::fflush(stdout);
    return kInterrupted;
}

// Stops the run when a picture could not be written (kNotSaved), saying
// how many were; 0 otherwise.
int savedStatus(PictureSaver& saver, const ImagingMode& mode, int frames, Progress& progress)
{
    saver.drain();
    const std::string failure = saver.failure();
    if (failure.empty())
        return 0;
    progress.clear();
    std::fprintf(stderr, "lumbo-image: %s\n", failure.c_str());
    std::printf("%-8s %s: %d of %d pictures saved\n", mode.name, mode.title, saver.saved(), frames);
    return kNotSaved;
}

// The newest image whenever the saver has room, while the mode images.
Taken takeLive(const ImagingMode& mode, ModeSession& session, PictureLabel& label,
               const std::filesystem::path& folder, int frames, bool sweeps,
               std::chrono::steady_clock::time_point started)
{
    Progress progress(mode, frames);
    // Pictures are encoded and written on the saver's thread; an image that
    // comes while it is full is shown but not saved, and counted.
    PictureSaver saver;
    PictureTaker taker(mode, session, label, folder, frames, saver, sweeps);
    // Saving whole sweeps takes a sweep's time a picture: said once its pace is known.
    SweepPace pace(mainDisplay(mode));
    bool announced = !sweeps;
    auto lastPicture = std::chrono::steady_clock::now();
    for (int taken = 0; taken < frames && saver.failure().empty() && session.nextImage();) {
        if (!announced && pace.seconds() > 0) {
            progress.clear();
            // The strip fills once before its first picture's sweep begins;
            // the time already spent starting the mode counts too.
            const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::printf("%-8s %s at %d mm: saving %s, one a picture, about %.1f s each: about %s with the "
                        "start-up and the strip's first fill\n",
                        mode.name, mode.title, label.depthMm, counted(frames, "whole sweep", "whole sweeps").c_str(),
                        pace.seconds(), duration(spent + pace.fillLeft() + frames * pace.seconds()).c_str());
            std::fflush(stdout);
            announced = true;
        }
        if (sweeps && announced)
            progress.showSweeps(saver.saved(), pace.seconds());
        // A display that announces images but never has one is stuck.
        if (!taker.take()) {
            if (std::chrono::steady_clock::now() - lastPicture > kPatience)
                break;
            continue;
        }
        if (taker.offered() > taken)
            lastPicture = std::chrono::steady_clock::now();
        else if (std::chrono::steady_clock::now() - lastPicture > kPatience)
            break;
        taken = taker.offered();
        if (!sweeps)
            progress.show(saver.saved(), session.imagesPerSecond());
    }
    // A run of a few pictures is over before the images of a few passes
    // have come: the rate waits for them.
    if (taker.offered() == frames)
        session.timeImagesFor(kRateSeconds);
    Taken result;
    if ((result.status = savedStatus(saver, mode, frames, progress)))
        return result;
    result.saved = saver.saved();
    const double rate = session.imagesPerSecond();
    const long dropped = session.droppedFrames();
    // Interrupted once every picture was saved, the mode is checked on what it drew.
    const bool swept = result.saved == frames && (session.wholeSweep() || interrupted());
    session.stop();
    // The checks hold the colour to the pass its B frame names.
    if (mode.layout == Layout::ColourOverB)
        session.drawOnePass();
    progress.clear();
    if (interrupted() && result.saved < frames) {
        result.status = stoppedStatus(mode, label.depthMm, result.saved, frames);
        return result;
    }
    if (result.saved < frames || !swept) {
        std::printf("%-8s %s: %d of %d pictures saved, then no picture for %d seconds\n", mode.name, mode.title,
                    result.saved, frames, static_cast<int>(kPatience.count()));
        result.status = 1;
        return result;
    }
    // The last picture shows what the checks read, over a whole sweep.
    if (!save(modePicture(mode), mode, label, folder / pictureName(result.saved))) {
        result.status = kNotSaved;
        return result;
    }
    char figures[96];
    std::snprintf(figures, sizeof figures, ", %.1f images/s, %s dropped", rate,
                  counted(dropped, "frame", "frames").c_str());
    result.account = taker.account(result.saved, false) + figures;
    result.workings = taker.account(result.saved, true) + figures;
    if (taker.unsaved() && !sweeps)
        result.workings += "\nImages not saved: \"busy\" came while the saver was busy, \"between\" between two "
                           "pictures taken, \"early\" before the display showed the mode (a strip's: before a "
                           "whole sweep).";
    return result;
}

// Every frame acquired from the first that shows the mode wholly, each
// processed anew from the cine once imaging has frozen.
Taken takeFromCine(const ImagingMode& mode, ModeSession& session, const PictureLabel& label,
                   const std::filesystem::path& folder, int frames)
{
    Taken result;
    CineReplay cine(mode, session);
    std::string reason;
    if (!cine.acquire(frames, reason)) {
        if (interrupted()) {
            result.status = stoppedStatus(mode, label.depthMm, 0, frames);
            return result;
        }
        result.status = 1;
        std::printf("%-8s %s at %d mm: no picture saved: %s\n", mode.name, mode.title, label.depthMm,
                    reason.c_str());
        return result;
    }
    Progress progress(mode, frames);
    PictureSaver saver;
    cine.replay(frames, [&](int number) {
        QImage picture = modePicture(mode);
        if (picture.isNull() || !saver.failure().empty())
            return false;
        labelPicture(picture, mode, label);
        progress.show(saver.saved(), cine.framesPerSecond());
        return saver.offer(std::move(picture), folder / pictureName(number), true);
    });
    if ((result.status = savedStatus(saver, mode, frames, progress)))
        return result;
    progress.clear();
    result.saved = saver.saved();
    if (interrupted() && result.saved < frames) {
        result.status = stoppedStatus(mode, label.depthMm, result.saved, frames);
        return result;
    }
    const int last = cine.firstPictured() + result.saved - 1;
    if (result.saved < frames) {
        std::printf("%-8s %s at %d mm: %d of %d pictures saved: the %s held in the cine show the mode from "
                    "frame %d on\n",
                    mode.name, mode.title, label.depthMm, result.saved, frames,
                    counted(cine.held(), "frame", "frames").c_str(), cine.firstPictured());
        result.status = 1;
        return result;
    }
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  " saved, one of each frame acquired in order, none dropped (frames %d to %d of the %d held in "
                  "the cine), %.1f frames/s acquired",
                  cine.firstPictured(), last, cine.held(), cine.framesPerSecond());
    result.account = result.workings = counted(result.saved, "picture", "pictures") + figures;
    return result;
}

// The checks' readings and their workings, beside the mode's pictures: the
// line the terminal shows keeps to the verdicts and readings.
void writeWorkings(const std::filesystem::path& folder, const std::string& account, const std::vector<Check>& checks)
{
    std::string text = account + "\n";
    for (const Check& check : checks) {
        text += "\n" + check.text + (check.passed ? "" : " FAILED") + "\n";
        if (!check.workings.empty())
            text += check.workings + "\n";
    }
    const std::filesystem::path path = folder / kWorkingsFile;
    std::FILE* file = std::fopen(path.c_str(), "w");
    bool written = file && std::fputs(text.c_str(), file) >= 0;
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written)
        std::fprintf(stderr, "lumbo-image: cannot write %s\n", path.c_str());
}

} // namespace

int notBegun(const ImagingMode& mode)
{
    std::printf("%-8s %s: not imaged: stopped by an interrupt before it began\n", mode.name, mode.title);
    std::fflush(stdout);
    return kInterrupted;
}

int runMode(const ImagingMode& mode, const RunTargets& run, const std::filesystem::path& folder, int frames,
            const PictureLabel& runLabel, bool every)
{
    const auto started = std::chrono::steady_clock::now();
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
        if (interrupted()) {
            std::printf("%-8s %s: stopped by an interrupt during set-up\n", mode.name, mode.title);
            std::fflush(stdout);
            return kInterrupted;
        }
        std::printf("%-8s %s: did not image: %s\n", mode.name, mode.title, reason.c_str());
        return 1;
    }
    // The depth the mode images, which may be its own.
    PictureLabel label = runLabel;
    label.depthMm = lumboGetParam("b-depth");
    // A strip's every picture holds a whole sweep.
    if (mode.layout == Layout::StripBesideB)
        label.strip = "a whole sweep";
    // A strip draws every line that waits at once, live as from the cine:
    // every line acquired is in one of its sweeps.
    const bool strip = mode.layout == Layout::StripBesideB;
    const Taken taken = every && !strip ? takeFromCine(mode, session, label, folder, frames)
                                        : takeLive(mode, session, label, folder, frames, every && strip, started);
    if (taken.status)
        return taken.status;
    std::vector<Check> made = checkMode(mode, session.inputs(b));
    std::string workings = taken.workings;
    if (mode.layout == Layout::ColourOverB && session.passFrame() >= 0 && boundToPass(made)) {
        const std::string said = readTellingPass(mode, session, made);
        // The last picture shows the pass the checks read.
        if (!save(modePicture(mode), mode, label, folder / pictureName(taken.saved)))
            return kNotSaved;
        workings += "\n" + said;
    }
    bool passed = true;
    std::string checks;
    for (const Check& check : made) {
        passed = passed && check.passed;
        checks += "; " + check.text + (check.passed ? "" : " FAILED");
    }
    char heading[128];
    std::snprintf(heading, sizeof heading, "%s at %d mm: ", mode.title, label.depthMm);
    writeWorkings(folder, heading + workings, made);
    std::printf("%-8s %s%s%s\n", mode.name, heading, taken.account.c_str(), checks.c_str());
    std::fflush(stdout);
    return passed ? 0 : 1;
}

} // namespace lumbo_image
