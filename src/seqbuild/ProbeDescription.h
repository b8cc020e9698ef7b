#pragma once

#include <string>

class KvzProbe;

// The probe descriptions of a probes.xml as the SDKs read them, by XQuery
// on the probe element whose id is bound as an integer.
namespace ProbeDescription {

struct Reading {
    // The ./support flags (freehand 3-D, sensors, TRUS, ...), which only the
    // imaging SDK reads.
    bool supportFlags = true;
    // A path the element lacks writes 0 (an empty name); otherwise the
    // field keeps what it held.
    bool emptyClears = false;
};

// The imaging SDK reads into a fresh probe; the sequence SDK reads over the
// probe it selected before, every field of its table.
inline constexpr Reading kImagingSdk{.supportFlags = true, .emptyClears = false};
inline constexpr Reading kSequenceSdk{.supportFlags = false, .emptyClears = true};

// Reads the description of the probe with that id from the file into
// probe: its id becomes the id asked for, and each field whose path gives a
// text is written. False, the probe untouched, when the file cannot be read
// or holds no such probe.
bool Read(const std::wstring& probesFile, int id, KvzProbe& probe, Reading reading);

} // namespace ProbeDescription
