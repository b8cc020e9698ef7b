#pragma once

#include <string>

class KvzProbe;

namespace lumbo {

// Reads the description of the probe with that code from a probes.xml into
// probe: its id becomes the code, and each field whose element the
// description has is written, the others left as they were. False, the
// probe untouched, when the file or the probe is missing.
bool ReadProbeDescription(const std::wstring& probesFile, int code, KvzProbe& probe);

// The probes.xml of the Settings folder.
std::wstring ProbesFile();

} // namespace lumbo
