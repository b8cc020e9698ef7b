/*
 * Brings the SDK up on a configuration folder and readies one probe to image at a depth.
 * copySettings makes the folder that startSdk is then given as `root`. startSdk goes in a fixed
 * order: the SDK, the probe's connector, the probe, its preset, then the depth through
 * imageDownTo, each step relying on those before. Failures are printed on stderr as they occur,
 * except that imageDownTo hands its reason back to the caller.
 */
#include "lumbo-image/session/SdkStart.h"

namespace lumbo_image {

bool within(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    std::error_code error;
    const auto a = std::filesystem::weakly_canonical(inner, error);
    const auto b = std::filesystem::weakly_canonical(outer, error);
    // Paths are compared component by component: /a/b holds /a/b/c but not /a/bc. `end` reaches
    // b.end() only when the whole of `outer` leads `inner`.
    auto [end, ignored] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return !error && end == b.end();
}

bool copySettings(const std::string& settings, const std::filesystem::path& copy)
{
    std::error_code error;
    if (!std::filesystem::is_directory(settings, error)) {
        std::fprintf(stderr, "lumbo-image: the configuration %s is not a folder\n", settings.c_str());
        return false;
    }
    // A copy placed inside its own source would be met again as the recursion goes down.
    if (within(copy, settings)) {
        std::fprintf(stderr, "lumbo-image: cannot copy %s: it holds the copy's place %s\n", settings.c_str(),
                     copy.c_str());
        return false;
    }
    // Ctrl-C while the files are copied cuts a copy short: the interrupt is
    // taken once the run has begun, so the copy is made whole first.
    std::filesystem::copy(settings, copy, std::filesystem::copy_options::recursive, error);
    while (error == std::errc::interrupted) {
        // The partial copy goes first: without an overwrite option, copying onto a file already
        // there is an error.
        std::filesystem::remove_all(copy, error);
        std::filesystem::copy(settings, copy, std::filesystem::copy_options::recursive, error);
    }
    if (error) {
        std::fprintf(stderr, "lumbo-image: cannot copy %s: %s\n", settings.c_str(), error.message().c_str());
        // Removed only after the message is printed, since remove_all overwrites `error`.
        std::filesystem::remove_all(copy, error);
        return false;
    }
    return true;
}

// On failure `why` is the rest of a sentence that callers begin with "the configuration".
bool imageDownTo(int depth, std::string& why)
{
    if (lumboSetParamI("b-depth", depth) != 1) {
        why = "does not image at a depth of " + std::to_string(depth) + " mm";
        return false;
    }
    // The sector is written back at its present value, for the sake of the write: it fits the
    // image rectangle to the depth just set, so it must come second.
    if (lumboSetParamI("sector", lumboGetParam("sector")) != 1) {
        why = "has no image sector for the probe";
        return false;
    }
    return true;
}

int cineBytesFor(int frames)
{
    constexpr long long kMost = 1LL << 30;
    // Ten frames give 32 MiB + 10 * 4 MiB = 72 MiB; from 248 frames on, the 1 GiB cap holds, which
    // keeps the result within an int. The sum is done in long long so that a large count cannot
    // overflow first, and a negative count adds nothing.
    return static_cast<int>(std::min(kMost, kCineBytes + static_cast<long long>(std::max(frames, 0)) * (4 << 20)));
}

std::string probesPlugged()
{
    std::string list;
    for (int connector = 0; connector < 3; ++connector) {
        const int code = lumboGetProbeID(connector);
        if (code < 0 || code == kEmptyConnector)
            continue;
        char name[128] = {};
        list += (list.empty() ? "" : ", ") + std::to_string(code);
        // A probe whose name is not found is still listed, by its code alone.
        if (lumboGetProbeName(name, sizeof name, code) && *name)
            list += std::string(" (") + name + ")";
        list += " on connector " + std::to_string(connector);
    }
    return list.empty() ? "no probe is plugged" : "the probes plugged are " + list;
}

bool startSdk(const std::string& root, const std::string& name, int probe, int depth, int cineBytes)
{
    const std::string settings = root + "/";
    const std::string firmware = settings + "firmware/";
    if (lumboInit(cineBytes, firmware.c_str(), settings.c_str(), "", "", 3, 3, 0, 0, 64) != 1) {
        std::fprintf(stderr,
                     "lumbo-image: the SDK did not start on the configuration %s: no usable board (said above "
                     "when its file was at fault), or its firmware did not load from %s/firmware\n",
                     name.c_str(), name.c_str());
        return false;
    }
    // Without a probe the SDK is left started, with no preset loaded and `depth` unused.
    if (probe < 0)
        return true;
    int connector = 0;
    // The code of an empty connector is no probe's.
    while (probe != kEmptyConnector && connector < 3 && lumboGetProbeID(connector) != probe)
        ++connector;
    // A connector of 3 means the search ran out. kEmptyConnector needs its own test, as the loop
    // stops at once for it with connector still 0.
    if (probe == kEmptyConnector || connector == 3) {
        std::fprintf(stderr, "lumbo-image: no connector holds probe %d; %s\n", probe, probesPlugged().c_str());
        return false;
    }
    if (!lumboActivateProbeConnector(connector) || !lumboSelectProbe(probe)) {
        std::fprintf(stderr,
                     "lumbo-image: probe %d cannot be selected: %s/config/probes.xml is missing, "
                     "cannot be read or does not describe it\n",
                     probe, name.c_str());
        return false;
    }
    // The probe's own master preset over the shared one, as a scanner loads
    // it on selecting the probe: its transmit frequencies lie in its band.
    lumboLoadMasterPreset();
    // The configuration's own depth when none is asked for; it has none when
    // its presets did not load.
    if (!depth && lumboGetParam("b-depth") <= 0) {
        std::fprintf(stderr,
                     "lumbo-image: the configuration %s gives no image depth: its presets (%s/presets) did not load "
                     "(the SDK's errors above say why)\n",
                     name.c_str(), name.c_str());
        return false;
    }
    std::string why;
    // The configuration's own depth is set again too, so that the rectangle is fitted to the probe
    // just selected.
    if (!imageDownTo(depth ? depth : lumboGetParam("b-depth"), why)) {
        std::fprintf(stderr, "lumbo-image: the configuration %s %s (probe %d)\n", name.c_str(), why.c_str(), probe);
        return false;
    }
    return true;
}

} // namespace lumbo_image
