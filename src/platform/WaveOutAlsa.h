#pragma once

#include "platform/WaveOut.h"

namespace platform {

// Wave output on ALSA's "default" PCM. Each device has a writer thread that
// plays the queued blocks in order, scaled by the software volume.
class WaveOutAlsa : public WaveOutBackend
{
public:
    unsigned open(HWAVEOUT* device, const WaveFormat& format, WaveOutCallback callback, std::uintptr_t instance,
                  bool queryOnly) override;
};

} // namespace platform
