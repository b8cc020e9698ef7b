// Runs one imaging mode as lumbo-image does: its pictures saved and
// checked, a line printed of what it showed.
#pragma once

#include "lumbo-image/session/ModeSession.h"
#include "lumbo-image/session/Modes.h"

#include <filesystem>

namespace lumbo_image {

// What runMode gives for a run ended by Ctrl-C or another signal caught.
constexpr int kInterrupted = 130;
// The exit status of a run a signal ended: 128 and the signal's number
// (130 for Ctrl-C, 129 for a hang-up), as shells give it.
int interruptedStatus();
// A mode whose picture could not be written: the run stops (exit status 1),
// the next mode's pictures would go the same way.
constexpr int kNotSaved = -2;
// The file in a mode's folder that holds its checks' readings and workings.
constexpr const char* kWorkingsFile = "checks.txt";

// Ctrl-C, a closed terminal and SIGTERM set interrupted(), so that the run
// stops and cleans up, and the status it then ends with.
void catchInterrupt();

// The line of a mode named that the run did not begin, an interrupt having
// stopped it first; kInterrupted.
int notBegun(const ImagingMode& mode);

// Saves `frames` pictures of the mode into `folder`, checks them and prints
// a line with the image rate and the checks, each picture labelled with
// `label`: 0 when every check passed, 1 when one failed or the mode did not
// image, kNotSaved when a picture could not be written, kInterrupted after
// Ctrl-C.
// `every`: every frame acquired is saved, from the cine once imaging has
// frozen, instead of the newest image whenever the saver has room.
struct PictureLabel;
int runMode(const ImagingMode& mode, const RunTargets& run, const std::filesystem::path& folder, int frames,
            const PictureLabel& label, bool every = false);

} // namespace lumbo_image
