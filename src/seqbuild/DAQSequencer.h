#pragma once

#include "daq/daq.h"
#include "platform/Message.h"

#include <cstdint>

class Sequencer;

// The link between the channel-data acquisition box and a sequencer: whether
// the box takes part, whether it transfers its data by itself, and the
// number of the next channel-data frame.
class DAQSequencer {
public:
    // What the registrant hands the box library as its user value: the link
    // and where the current sequencer is kept, so the callback always sees
    // the sequencer of the moment.
    struct CallbackContext {
        DAQSequencer* daq = nullptr;
        Sequencer* const* sequencer = nullptr;
    };

    // Posted to the main window, with 0, for each call that copied channel data.
    static constexpr UINT kFrameMessage = WM_APP + 2;
    static constexpr WPARAM kFrameCode = 147;
    static constexpr int kChannels = 128;
    static constexpr uint32_t kTagType = 5;

    DAQSequencer() = default;
    ~DAQSequencer() = default;
    DAQSequencer(const DAQSequencer&) = default;
    DAQSequencer& operator=(const DAQSequencer&) = default;

    // Registered with the box library; runs on its monitor thread and writes
    // into cine memory without a lock.
    static void daqCallback(void* context, int32_t value, ECallbackSources source);

    int m_frameCount = 0;
    bool m_enabled = false;
    bool m_transferMode = false;

private:
    bool copyFrames(const Sequencer& sequencer);
};
