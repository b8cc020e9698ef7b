#pragma once

namespace platform {

// The ALSA library's own reports would go to standard error on every failed
// open (no card, no default device); its callers already get a status.
void silenceAlsaReports();

} // namespace platform
