// An outside program over the imaging SDK's plain functions alone: starts the
// SDK on the shipped configuration and the default simulated board, selects
// a probe, and for each mode asked for saves a number of its pictures as PNG
// files and checks what they show against the phantom's known targets and
// motion.
#include "ModeChecks.h"
#include "ModeRun.h"
#include "Modes.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

using lumbo_image::ImagingMode;

struct Options {
    int probe = 1;
    std::vector<const ImagingMode*> modes;
    int frames = 10;
    std::string settings = LUMBO_DEFAULTS_FOLDER;
    std::string output;
};

std::string modeList()
{
    std::string list;
    for (const ImagingMode& mode : lumbo_image::kModes)
        list += (list.empty() ? "" : ", ") + std::string(mode.name);
    return list;
}

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: lumbo-image [--probe CODE] [--mode NAME] [--frames N]\n"
                 "                   [--output FOLDER] [--settings FOLDER]\n"
                 "Starts the imaging SDK on the simulated board with the probe (1, the linear\n"
                 "probe), images in the mode named, or in every mode in turn, saves N pictures\n"
                 "(10) of each as PNG files into a folder per mode under FOLDER (a new temporary\n"
                 "folder by default), and checks what they show against the phantom; a failed\n"
                 "check makes the exit status 1. --settings names the configuration (config/,\n"
                 "presets/, map/, firmware/); the shipped one by default. It is copied first,\n"
                 "never changed. Ctrl-C stops, keeping the pictures already saved.\n"
                 "Modes:\n");
    for (const ImagingMode& mode : lumbo_image::kModes)
        std::fprintf(out, "  %-9s %s%s\n", mode.name, mode.title, mode.byDefault ? "" : " (only when named)");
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
        if (flag == "--mode") {
            const ImagingMode* mode = lumbo_image::findMode(value);
            if (!mode) {
                std::fprintf(stderr, "lumbo-image: no mode '%s'; the modes are %s\n", value, modeList().c_str());
                return 2;
            }
            options.modes.push_back(mode);
            continue;
        }
        const bool ok = flag == "--settings" ? (options.settings = value, true)
                        : flag == "--output" ? (options.output = value, !options.output.empty())
                        : flag == "--probe"  ? number(value, options.probe, 0)
                                             : number(value, options.frames, 1);
        if (!ok) {
            std::fprintf(stderr, "lumbo-image: bad value '%s' for %s\n", value, flag.c_str());
            return 2;
        }
    }
    if (options.modes.empty())
        for (const ImagingMode& mode : lumbo_image::kModes)
            if (mode.byDefault)
                options.modes.push_back(&mode);
    return 0;
}

// Starts the SDK and selects the probe on the connector that holds it.
bool start(const Options& options, const std::string& root)
{
    const std::string settings = root + "/";
    const std::string firmware = settings + "firmware/";
    if (lumboInit(0x2000000, firmware.c_str(), settings.c_str(), "", "", 3, 3, 0, 0, 64) != 1) {
        std::fprintf(stderr,
                     "lumbo-image: the SDK did not start on the configuration %s: no board, or its firmware did "
                     "not load\n",
                     options.settings.c_str());
        return false;
    }
    int connector = 0;
    while (connector < 3 && lumboGetProbeID(connector) != options.probe)
        ++connector;
    if (connector == 3) {
        std::fprintf(stderr, "lumbo-image: no connector holds probe %d\n", options.probe);
        return false;
    }
    if (!lumboActivateProbeConnector(connector) || !lumboSelectProbe(options.probe)) {
        std::fprintf(stderr, "lumbo-image: probe %d cannot be selected\n", options.probe);
        return false;
    }
    return true;
}

int image(const Options& options, const std::string& root, const std::filesystem::path& output)
{
    if (!start(options, root))
        return 1;
    int status = 0;
    for (const ImagingMode* mode : options.modes) {
        const int modeStatus = lumbo_image::runMode(*mode, output / mode->name, options.frames);
        if (modeStatus == lumbo_image::kInterrupted)
            return modeStatus;
        status = std::max(status, modeStatus);
    }
    std::printf("pictures in %s\n", output.c_str());
    return status;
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
    lumbo_image::catchInterrupt();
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
    if (status == lumbo_image::kInterrupted)
        std::fprintf(stderr, "lumbo-image: interrupted; the pictures saved so far are in %s\n", output.c_str());
    return status;
}
