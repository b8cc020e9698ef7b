#pragma once

#include "simulators/WaveOutMemorySink.h"

// A memory sink that is the process's sound output while this lives, so a
// failed assertion cannot leave a dead sink installed for the next test.
struct InstalledSink {
    explicit InstalledSink(bool playAtOnce = false, bool keepPlayed = true) : sink(playAtOnce, keepPlayed)
    {
        platform::setWaveOutBackend(&sink);
    }
    ~InstalledSink() { platform::setWaveOutBackend(nullptr); }
    InstalledSink(const InstalledSink&) = delete;
    InstalledSink& operator=(const InstalledSink&) = delete;

    WaveOutMemorySink sink;
};
