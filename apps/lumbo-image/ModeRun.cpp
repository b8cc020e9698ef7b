#include "ModeRun.h"

#include "PictureSaver.h"
#include "Pictures.h"

#include <chrono>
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

} // namespace

int runMode(const ImagingMode& mode, const std::filesystem::path& folder, int frames, const PictureLabel& label)
{
    // Compound B is held to the speckle and the points of plain B, measured first.
    const BReference b = mode.layout == Layout::Compound ? bReference() : BReference{};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "lumbo-image: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    ModeSession session(mode);
    std::string reason;
    if (!session.start(reason)) {
        std::printf("%-8s %s: did not image: %s\n", mode.name, mode.title, reason.c_str());
        return 1;
    }
    Progress progress(mode, frames);
    // Pictures are encoded and written on the saver's thread; an image that
    // comes while it is full is shown but not saved, and counted.
    PictureSaver saver;
    int offered = 0;
    auto lastPicture = std::chrono::steady_clock::now();
    while (offered < frames && saver.failure().empty() && session.nextImage()) {
        // A strip's first lines may come before the B image beside it; a
        // display that announces images but never has one is stuck.
        QImage picture = modePicture(mode);
        if (picture.isNull()) {
            if (std::chrono::steady_clock::now() - lastPicture > kPatience)
                break;
            continue;
        }
        lastPicture = std::chrono::steady_clock::now();
        labelPicture(picture, mode, label);
        if (saver.offer(std::move(picture), folder / pictureName(offered + 1)))
            ++offered;
        progress.show(saver.saved(), session.images() / session.seconds());
    }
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
    // The last picture shows what the checks read.
    if (!save(modePicture(mode), mode, label, folder / pictureName(saved)))
        return kNotSaved;
    bool passed = true;
    std::string checks;
    for (const Check& check : checkMode(mode, session.inputs(b))) {
        passed = passed && check.passed;
        checks += "; " + check.text + (check.passed ? "" : " FAILED");
    }
    // Saving is slower than imaging: the images that came while the saver
    // was full are shown, not saved, and said so.
    std::printf("%-8s %s: %d pictures saved of %d images shown (%d not saved, the saver busy), %.1f images/s, "
                "%ld frames dropped%s\n",
                mode.name, mode.title, saved, session.images(), saver.dropped(), rate, dropped, checks.c_str());
    std::fflush(stdout);
    return passed ? 0 : 1;
}

} // namespace lumbo_image
