#pragma once

#include <array>
#include <cstdint>

class ASRFilter;
class prmsFilterB;
class prmsFilterBxIq;

// The speckle filter's 22 settings in the order it takes them, built from
// the filter records, so that every processor hands them over the same way.
namespace kvz::speckle {

using Settings = std::array<int, 22>;

// The B-mode chain's settings.
Settings FromFilterB(const prmsFilterB& f);
// The fixed needle set of a compound side frame: the strength, smoothing and
// weight of the fifth entry of the per-angle lists, and half-resolution
// lateral decimation.
Settings ForNeedle(const prmsFilterBxIq& f);

// Filters width x height bytes from input into output; false when the filter
// could not have its buffers, so the caller goes on unfiltered.
bool Apply(ASRFilter& filter, const Settings& s, const std::uint8_t* input, std::uint8_t* output, int width,
           int height);

} // namespace kvz::speckle
