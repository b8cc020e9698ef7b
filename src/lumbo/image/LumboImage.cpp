// An outside program over the imaging SDK's plain functions alone: starts the
// SDK on the shipped configuration and the default simulated board, selects
// a probe and a mode, images for a few seconds and tells what came back.
#include "lumbo/lumbo.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace {

struct Options {
    int probe = 1;
    int mode = 0;
    int seconds = 3;
    std::string settings = LUMBO_DEFAULTS_FOLDER;
};

// Bumped on the SDK's callback threads while the main thread prints the totals, so both counts are
// atomic.
struct Counts {
    std::atomic<int> images{0};
    std::atomic<int> frames{0};
};

// Runs on the SDK's processing thread, once for each new picture; `user` is the Counts that
// image() registered, which must outlive the run.
void onImage(void* user, int, int) { ++static_cast<Counts*>(user)->images; }
void onFrame(void* user, void*, int, unsigned) { ++static_cast<Counts*>(user)->frames; }

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: lumbo-image [--probe CODE] [--mode NUMBER] [--seconds N] [--settings FOLDER]\n"
                 "Starts the imaging SDK on the simulated board, images for N seconds (3)\n"
                 "with the probe (1, linear) in the mode (0, B) and prints the frames and\n"
                 "images received. FOLDER holds config/, presets/, map/ and firmware/.\n");
}

bool number(const char* text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // An empty text, trailing characters ("3s") and values outside 0 to 100000 are refused,
    // leaving `value` as it was. A number too long for a long comes back from strtol as its limit,
    // so the range check catches it too.
    if (!*text || *end || parsed < 0 || parsed > 100000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// 0 to go on, else the exit status.
int parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            usage(stdout);
            // Negative so that it differs from 0, which means go on: main turns it into exit
            // status 0.
            return -1;
        }
        const bool takesValue = flag == "--probe" || flag == "--mode" || flag == "--seconds" || flag == "--settings";
        if (!takesValue || i + 1 >= argc) {
            std::fprintf(stderr, "lumbo-image: %s '%s'\n", takesValue ? "missing value for" : "unknown flag",
                         flag.c_str());
            usage(stderr);
            return 2;
        }
        // Taken as it stands, even when it looks like a flag: "--probe --mode" fails as a bad
        // value for --probe.
        const char* value = argv[++i];
        // The comma expression stores the folder and yields true; a folder that does not exist
        // shows up only when main copies it.
        const bool ok = flag == "--settings" ? (options.settings = value, true)
                        : flag == "--probe"  ? number(value, options.probe)
                        : flag == "--mode"   ? number(value, options.mode)
                                             : number(value, options.seconds);
        if (!ok) {
            std::fprintf(stderr, "lumbo-image: bad value '%s' for %s\n", value, flag.c_str());
            return 2;
        }
    }
    return 0;
}

int image(const Options& options, const std::string& root)
{
    const std::string settings = root + "/";
    const std::string firmware = settings + "firmware/";
    // 0x2000000 gives 32 MiB of cine memory; the firmware path must end in its separator.
    if (lumboInit(0x2000000, firmware.c_str(), settings.c_str(), "", "", 3, 3, 0, 0, 64) != 1) {
        std::fprintf(stderr, "lumbo-image: the SDK did not start on %s\n", settings.c_str());
        return 1;
    }
    // The probe comes first, as the mode's sequencer and displays are built for the selected
    // probe.
    if (!lumboSelectProbe(options.probe) || !lumboInitMode(options.mode)) {
        std::fprintf(stderr, "lumbo-image: probe %d in mode %d cannot image\n", options.probe, options.mode);
        return 1;
    }
    Counts counts;
    // Needs the mode set up: a display new to it is 0 x 0 and makes no picture until sized.
    lumboSetDisplayDimensions(0, 640, 480);
    lumboSetDisplayCallback(0, onImage, &counts);
    lumboSetRawDataCallback(onFrame, &counts);
    if (lumboRunImage() != 1) {
        std::fprintf(stderr, "lumbo-image: imaging did not start\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int s = 1; s <= options.seconds; ++s) {
        // Counted from `start`, so the time spent printing does not add up over the seconds. With
        // 0 seconds the loop is skipped and imaging stops at once.
        std::this_thread::sleep_until(start + std::chrono::seconds(s));
        std::printf("%d s: %d frames, %d images\n", s, counts.frames.load(), counts.images.load());
        std::fflush(stdout);
    }
    // No callback runs once this returns, so the totals below are final and `counts` may go out of
    // scope.
    lumboStopImage();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("probe %d, mode %d: %d frames and %d images of 640 x 480 in %.1f s (%.1f images/s)\n",
                options.probe, options.mode, counts.frames.load(), counts.images.load(), seconds,
                counts.images / seconds);
    // Raw frames alone are not a success: 90 frames and 0 images give status 1.
    return counts.images > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = parse(argc, argv, options))
        return status < 0 ? 0 : status;

    // The SDK reads its configuration in place; a copy keeps the shipped one untouched.
    std::error_code error;
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("lumbo-image-" + std::to_string(::getpid()));
    std::filesystem::copy(options.settings, copy, std::filesystem::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "lumbo-image: cannot copy %s: %s\n", options.settings.c_str(), error.message().c_str());
        return 1;
    }
    const int status = image(options, copy.string());
    // Also reached when image() failed, and before the copy is removed, because the SDK uses that
    // folder while it runs.
    lumboShutdown();
    // A failed removal is ignored: the exit status tells of the imaging only.
    std::filesystem::remove_all(copy, error);
    return status;
}
