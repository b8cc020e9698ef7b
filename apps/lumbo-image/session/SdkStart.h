// The SDK started as lumbo-image starts it: on a copy of a configuration
// (the SDK writes into its own in place), the default simulated board, the
// probe selected on the connector that holds it and the image rectangle set
// from the depth. The whole-loop benchmark starts it the same way.
#pragma once

#include "lumbo/lumbo.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace lumbo_image {

// The code a connector without a probe reports.
constexpr int kEmptyConnector = 31;

// The SDK's own depth range (mm): that of its "b-depth" parameter.
constexpr int kLeastDepth = 20;
constexpr int kMostDepth = 120;

// True when `inner` is `outer` or lies inside it.
bool within(const std::filesystem::path& inner, const std::filesystem::path& outer);

// The SDK reads and writes its configuration in place; a copy keeps the
// given one untouched. False, with nothing left behind, when it cannot be made.
bool copySettings(const std::string& settings, const std::filesystem::path& copy);

// Images down to `depth` mm with the image rectangle fitted to it: a
// rectangle kept from another depth would image only part of it, and one
// kept from a probe of another size would draw this one off the centre line.
bool imageDownTo(int depth, std::string& why);

// The cine memory a run gives the SDK: what a few seconds of any mode take;
// cineBytesFor: room besides for `frames` frames of the largest a mode
// acquires, for a run that saves every frame from the cine.
constexpr int kCineBytes = 0x2000000;
int cineBytesFor(int frames);

// "the probes plugged are 1 (L12-5) on connector 0, ...", or "no probe is
// plugged".
std::string probesPlugged();

// Starts the SDK on the configuration copied to `root` (`name`: the
// configuration as the user gave it, for the messages) with `cineBytes` of
// cine memory and, unless `probe` is negative, selects that probe and
// images down to `depth` mm (0: the configuration's own depth). False with
// why on the error stream.
bool startSdk(const std::string& root, const std::string& name, int probe, int depth,
              int cineBytes = kCineBytes);

} // namespace lumbo_image
