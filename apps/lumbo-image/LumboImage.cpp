// An outside program over the imaging SDK's plain functions alone: starts the
// SDK on the shipped configuration and the default simulated board, selects
// a probe and a mode, saves a number of images as PNG files and tells what
// came back and where the phantom's point target showed.
#include "PhantomPoint.h"
#include "lumbo/lumbo.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kColourDoppler = 2;
// Depth of the phantom's point target on the centre line, µm.
constexpr double kPointDepth = 30000.0;

struct Options {
    int probe = 1;
    int mode = 0;
    int frames = 10;
    std::string settings = LUMBO_DEFAULTS_FOLDER;
    std::string output;
};

// Display images as the processing thread announces them.
class Images {
public:
    static void onImage(void* user, int, int) { static_cast<Images*>(user)->arrived(); }
    static void onFrame(void* user, void*, int, unsigned)
    {
        auto* images = static_cast<Images*>(user);
        std::lock_guard lock(images->m_mutex);
        ++images->m_frames;
    }

    // Waits until an image newer than `seen` exists; its count, or 0 after the time limit.
    int waitNewer(int seen, std::chrono::seconds limit)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, limit, [&] { return m_images > seen; });
        return m_images > seen ? m_images : 0;
    }
    int frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    void arrived()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_images;
        }
        m_arrived.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_images = 0;
    int m_frames = 0;
};

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: lumbo-image [--probe CODE] [--mode b|colour|NUMBER] [--frames N]\n"
                 "                   [--output FOLDER] [--settings FOLDER]\n"
                 "Starts the imaging SDK on the simulated board with the probe (1, the linear\n"
                 "probe) in the mode (B; colour for colour Doppler), saves N images (10) of\n"
                 "640 x 480 as PNG files into FOLDER (a new temporary folder by default) and\n"
                 "prints the frames, the image rate and where the phantom's point target at\n"
                 "30 mm showed. --settings names the configuration (config/, presets/, map/,\n"
                 "firmware/); the shipped one by default. It is copied first, never changed.\n");
}

bool number(const char* text, int& value, int least)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (!*text || *end || parsed < least || parsed > 100000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool mode(const std::string& text, int& value)
{
    if (text == "b" || text == "B")
        value = 0;
    else if (text == "colour" || text == "color")
        value = kColourDoppler;
    else
        return number(text.c_str(), value, 0);
    return true;
}

// 0 to go on, else the exit status (-1: help shown, exit 0).
int parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            usage(stdout);
            return -1;
        }
        const bool takesValue = flag == "--probe" || flag == "--mode" || flag == "--frames" ||
                                flag == "--output" || flag == "--settings";
        if (!takesValue || i + 1 >= argc) {
            std::fprintf(stderr, "lumbo-image: %s '%s'\n", takesValue ? "missing value for" : "unknown flag",
                         flag.c_str());
            usage(stderr);
            return 2;
        }
        const char* value = argv[++i];
        const bool ok = flag == "--settings" ? (options.settings = value, true)
                        : flag == "--output" ? (options.output = value, !options.output.empty())
                        : flag == "--probe"  ? number(value, options.probe, 0)
                        : flag == "--mode"   ? mode(value, options.mode)
                                             : number(value, options.frames, 1);
        if (!ok) {
            std::fprintf(stderr, "lumbo-image: bad value '%s' for %s\n", value, flag.c_str());
            return 2;
        }
    }
    return 0;
}

// The display's current image as the mode shows it: grey in B mode, colour
// merged over grey in colour Doppler.
QImage currentImage(int mode)
{
    if (mode == kColourDoppler) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
        return lumboGetColorImage(0, &pixels) ? image : QImage();
    }
    const lumbo_image::GreyImage grey = lumbo_image::grabGrey(0);
    if (grey.pixels.empty())
        return QImage();
    return QImage(grey.pixels.data(), grey.width, grey.height, grey.width, QImage::Format_Grayscale8).copy();
}

void reportPoint()
{
    const lumbo_image::GreyImage image = lumbo_image::grabGrey(0);
    const lumbo_image::FoundPoint point = lumbo_image::findCentrePoint(0, image, kPointDepth);
    if (!point.found) {
        std::printf("phantom point at 30 mm: not found\n");
        return;
    }
    std::printf("phantom point at 30 mm: brightest at pixel (%d, %d), grey %d (median %d), %.2f mm from where "
                "it belongs\n",
                point.x, point.y, point.grey, image.median(), point.offset / 1000.0);
}

int image(const Options& options, const std::string& root, const std::filesystem::path& output)
{
    const std::string settings = root + "/";
    const std::string firmware = settings + "firmware/";
    if (lumboInit(0x2000000, firmware.c_str(), settings.c_str(), "", "", 3, 3, 0, 0, 64) != 1) {
        std::fprintf(stderr,
                     "lumbo-image: the SDK did not start on the configuration %s: no board, or its firmware did "
                     "not load\n",
                     options.settings.c_str());
        return 1;
    }
    // The probe images from the connector it is plugged into.
    int connector = 0;
    while (connector < 3 && lumboGetProbeID(connector) != options.probe)
        ++connector;
    if (connector == 3) {
        std::fprintf(stderr, "lumbo-image: no connector holds probe %d\n", options.probe);
        return 1;
    }
    if (!lumboActivateProbeConnector(connector) || !lumboSelectProbe(options.probe) || !lumboInitMode(options.mode)) {
        std::fprintf(stderr, "lumbo-image: probe %d in mode %d cannot image\n", options.probe, options.mode);
        return 1;
    }
    Images images;
    lumboSetDisplayDimensions(0, kWidth, kHeight);
    lumboSetDisplayCallback(0, Images::onImage, &images);
    lumboSetRawDataCallback(Images::onFrame, &images);
    if (lumboRunImage() != 1) {
        std::fprintf(stderr, "lumbo-image: imaging did not start\n");
        return 1;
    }
    std::printf("probe %d, mode %d: saving %d images into %s\n", options.probe, options.mode, options.frames,
                output.c_str());
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    int seen = 0;
    int saved = 0;
    while (saved < options.frames) {
        seen = images.waitNewer(seen, std::chrono::seconds(10));
        if (!seen)
            break;
        const QImage frame = currentImage(options.mode);
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", saved + 1);
        if (frame.isNull() || !frame.save(QString::fromStdString((output / name).string()))) {
            std::fprintf(stderr, "lumbo-image: cannot save %s\n", (output / name).c_str());
            return 1;
        }
        ++saved;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lumboStopImage();
    // Saving is slower than imaging: the images in between are shown, not saved.
    std::printf("%d of %d images saved; %d raw frames in %.1f s (%.1f images/s)\n", saved, seen, images.frames(),
                seconds, seconds > 0 ? seen / seconds : 0.0);
    if (saved < options.frames) {
        std::fprintf(stderr, "lumbo-image: no image for ten seconds\n");
        return 1;
    }
    reportPoint();
    return 0;
}

// The folder the images go into: the one asked for, else a new one under the temporary folder.
bool makeOutput(const Options& options, std::filesystem::path& output)
{
    std::error_code error;
    if (!options.output.empty()) {
        output = options.output;
        std::filesystem::create_directories(output, error);
        return !error;
    }
    std::string pattern = (std::filesystem::temp_directory_path(error) / "lumbo-image-XXXXXX").string();
    if (error || !::mkdtemp(pattern.data()))
        return false;
    output = pattern;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = parse(argc, argv, options))
        return status < 0 ? 0 : status;

    std::filesystem::path output;
    if (!makeOutput(options, output)) {
        std::fprintf(stderr, "lumbo-image: cannot make the image folder %s\n", options.output.c_str());
        return 1;
    }
    // The SDK reads and writes its configuration in place; a copy keeps the shipped one untouched.
    std::error_code error;
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("lumbo-image-settings-" + std::to_string(::getpid()));
    std::filesystem::copy(options.settings, copy, std::filesystem::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "lumbo-image: cannot copy %s: %s\n", options.settings.c_str(), error.message().c_str());
        return 1;
    }
    const int status = image(options, copy.string(), output);
    lumboShutdown();
    std::filesystem::remove_all(copy, error);
    return status;
}
