#include "lumbo/ParamChanges.h"

#include "Strategy/StrategyCollection.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/Displays.h"
#include "lumbo/LumboState.h"
#include "lumbo/SettingLimits.h"
#include "lumbo/lumbo.h"
#include "seqbuild/CSequencerVariables.h"
#include "seqbuild/Sequencer.h"
#include "variables/CVariable.h"

namespace lumbo {

void applyChanges(VariableChangeSet& changed)
{
    LumboState& state = LumboState::Get();
    if (!state.sequencerVariables || changed.empty())
        return;
    if (state.strategies)
        state.strategies->UpdateAssigned(changed);
    for (const CVariableBase* variable : changed) {
        if (variable && state.sequencerVariables->IsVariableAssigned(*variable)) {
            resequence(true);
            break;
        }
    }
    if (state.displays)
        state.displays->UpdateAll();
}

bool IntRange(const CVariableCollection& variables, const char* name, int& least, int& most)
{
    const CVariable<int>* variable = name ? variables.FindIntVariable(name) : nullptr;
    int index = 0;
    int count = 0;
    return variable && variable->GetRangeIndex(index, count) && count != 0 && variable->GetRangeMinMax(least, most);
}

bool resequence(bool stopFirst)
{
    LumboState& state = LumboState::Get();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const bool imaging = driver && driver->isRunning();
    if (!state.sequencer)
        return false;
    if (imaging && stopFirst)
        lumboStopImage();
    Sequencer& sequencer = *state.sequencer;
    // The tables stay those of the last settings that could image.
    if (state.sequencerVariables && !settingsCanImage(sequencer, *state.sequencerVariables)) {
        if (imaging)
            lumboRunImage();
        return false;
    }
    // Calculating lays the cine blocks out anew under the displays that a
    // processing pass may be reading.
    if (state.displays)
        state.displays->Lock(true);
    const bool ok = sequencer.GetVariables(false) && sequencer.Calculate(false) && sequencer.Load(false);
    if (state.displays)
        state.displays->Unlock();
    if (imaging)
        lumboRunImage();
    return ok;
}

} // namespace lumbo
