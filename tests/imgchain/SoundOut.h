#pragma once

#include "InstalledSink.h"
#include "imgchain/DopplerAudio.h"

#include <cstddef>

// A stereo Doppler sound driver playing into an installed memory sink.
struct SoundOut {
    SoundOut() : installed(true), sink(installed.sink), audio(800, 50) { audio.init(44100, 16, 2, nullptr, nullptr); }
    ~SoundOut() { audio.shutdown(); }
    // Energy of the left and right channels from sample `from` on.
    void energies(double& left, double& right, std::size_t from = 4000) const
    {
        const auto s = sink.device()->playedSamples();
        left = right = 0.0;
        for (std::size_t i = from; i + 1 < s.size(); i += 2) {
            left += double(s[i]) * s[i];
            right += double(s[i + 1]) * s[i + 1];
        }
    }
    InstalledSink installed;
    WaveOutMemorySink& sink;
    DopplerAudio audio;
};
