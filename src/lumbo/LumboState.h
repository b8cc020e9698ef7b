#pragma once

#include "seqbuild/DAQSequencer.h"
#include "sysutil/KvzProbe.h"

#include <memory>
#include <string>
#include <vector>

class CModeVariableCollection;
class CSequencerVariables;
class CSystemVariableCollection;
class DopplerAudio;
class Sequencer;
class StrategyCollection;

namespace lumbo {

class Collector;
class Displays;
class PendingResequence;

// The SDK's process-wide objects: one set per process, created by the
// start-up export and released by the shut-down export. The exports are
// serialised (ExportGuard), so the set takes no lock; the displays read it
// (current mode, mode variables, Doppler audio) while they are built and
// while their parameters are rebuilt. The driver stays with the driver
// factory and is reached through it.
class LumboState {
public:
    using PreRunCallback = void (*)(int);

    static LumboState& Get();

    LumboState();
    ~LumboState();
    LumboState(const LumboState&) = delete;
    LumboState& operator=(const LumboState&) = delete;

    // Releases every object, in the order of the shut-down, and returns to
    // the state right after load.
    void Reset();

    // An int of the mode variables by name, else the fallback.
    int ModeInt(const char* name, int fallback) const;
    // The hardware version of the mode variables, 0 without them.
    int HardwareVersion() const;
    int CurrentProbeCode() const { return currentProbe.getId(); }
    // The Doppler audio, its sound device opened by the first display that
    // plays sound; null when the device cannot be opened (said once, on that
    // first try), so that a mode without sound never looks for a card.
    DopplerAudio* DopplerAudioDevice();

    // A re-sequencing that parameter changes left for later; made with the
    // first, and gone before everything it re-sequences.
    std::unique_ptr<PendingResequence> pendingResequence;
    // The collector's processor reads the displays: it goes first.
    std::unique_ptr<Displays> displays;
    std::unique_ptr<Collector> collector;
    std::unique_ptr<CModeVariableCollection> modeVariables;
    std::unique_ptr<CSystemVariableCollection> systemVariables;
    std::unique_ptr<CSequencerVariables> sequencerVariables;
    std::unique_ptr<DopplerAudio> dopplerAudio;
    bool dopplerAudioTried = false;
    std::unique_ptr<StrategyCollection> strategies;
    // The current mode's; the collector polls it while imaging.
    std::unique_ptr<Sequencer> sequencer;
    // Handed to every sequencer; lives as long as the library.
    DAQSequencer channelData;
    // Its id is the current probe code; -1 while none is selected.
    KvzProbe currentProbe;
    int imagingMode = 0;
    std::vector<std::string> parameters;
    PreRunCallback preRunCallback = nullptr;
    int preRunArgument = 0;
    // The generation given at start-up (2, 3 or 4); 0 before it.
    int hardwareGeneration = 0;
    // The hardware's firmware loaded at start-up: imaging starts only then.
    bool firmwareLoaded = false;
};

} // namespace lumbo
