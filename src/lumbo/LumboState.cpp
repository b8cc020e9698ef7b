#include "lumbo/LumboState.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Strategy/StrategyCollection.h"
#include "imgchain/DopplerAudio.h"
#include "lumbo/Collector.h"
#include "lumbo/Displays.h"
#include "lumbo/PendingResequence.h"
#include "seqbuild/CSequencerVariables.h"
#include "seqbuild/Sequencer.h"
#include "variables/CVariable.h"

namespace lumbo {

LumboState& LumboState::Get()
{
    // Never destroyed: at exit the C library would destroy it in an order
    // of its own, after the board and the driver its memories are locked
    // with. The exit's shut-down releases what it holds (ProcessExit).
    static LumboState* const state = new LumboState;
    return *state;
}

LumboState::LumboState() = default;

LumboState::~LumboState() = default;

void LumboState::Reset()
{
    // The collector's threads read the displays and the sequencer's blocks:
    // they are joined first, after the thread that re-sequences.
    pendingResequence.reset();
    collector.reset();
    displays.reset();
    sequencer.reset();
    sequencerVariables.reset();
    dopplerAudio.reset();
    dopplerAudioTried = false;
    if (modeVariables)
        modeVariables->Unload();
    modeVariables.reset();
    systemVariables.reset();
    if (strategies)
        strategies->RemoveAll();
    strategies.reset();
    currentProbe = KvzProbe();
    imagingMode = 0;
    parameters.clear();
    preRunCallback = nullptr;
    preRunArgument = 0;
    hardwareGeneration = 0;
    firmwareLoaded = false;
}

DopplerAudio* LumboState::DopplerAudioDevice()
{
    if (!dopplerAudioTried) {
        dopplerAudioTried = true;
        auto audio = std::make_unique<DopplerAudio>(800, 50);
        if (audio->init(44100, 16, 2, nullptr, nullptr))
            dopplerAudio = std::move(audio);
    }
    return dopplerAudio.get();
}

int LumboState::ModeInt(const char* name, int fallback) const
{
    const CVariable<int>* variable = modeVariables ? modeVariables->FindIntVariable(name) : nullptr;
    return variable ? variable->GetValue() : fallback;
}

int LumboState::HardwareVersion() const
{
    return modeVariables ? modeVariables->getHWVersion() : 0;
}

} // namespace lumbo
