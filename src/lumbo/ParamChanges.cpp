#include "lumbo/ParamChanges.h"

#include "Strategy/StrategyCollection.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/Displays.h"
#include "lumbo/LumboState.h"
#include "lumbo/PendingResequence.h"
#include "lumbo/SettingLimits.h"
#include "lumbo/lumbo.h"
#include "seqbuild/CSequencerVariables.h"
#include "seqbuild/Sequencer.h"
#include "variables/CVariable.h"

#include <algorithm>
#include <memory>

namespace lumbo {

namespace {

bool loadsWhileImaging(const Sequencer& sequencer, KvzDriverBase& driver);

// Whether the variables as they stand lay the acquisition out anew: they
// can image and mark more than the running board takes, or, while the
// board is open and stopped, more than its gain curve and amplifier gain.
// Such a change is left for later, imaging or not: a setter never waits
// for the layout.
bool laysOutAnew(LumboState& state)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened() || !state.sequencer || !state.sequencerVariables)
        return false;
    Sequencer& sequencer = *state.sequencer;
    if (!settingsCanImage(sequencer, *state.sequencerVariables) || !sequencer.GetVariables(false))
        return false;
    const int pending = sequencer.PendingUpdates();
    if (pending == 0)
        return false;
    return driver->isRunning() ? !loadsWhileImaging(sequencer, *driver) : !Sequencer::LoadsWhileRunning(pending);
}

// Whether the variables as they stand leave the acquisition laid out as it
// is: the sequencer marks no table, or only the gain curve and amplifier
// gain, which no display reads. Read before they are loaded, which clears
// the marks.
bool keepsLayout(LumboState& state)
{
    if (!state.sequencer || !state.sequencerVariables)
        return false;
    Sequencer& sequencer = *state.sequencer;
    if (!settingsCanImage(sequencer, *state.sequencerVariables) || !sequencer.GetVariables(false))
        return false;
    const int pending = sequencer.PendingUpdates();
    return pending != -1 && Sequencer::LoadsWhileRunning(pending);
}

PendingResequence& pendingResequence(LumboState& state)
{
    if (!state.pendingResequence)
        state.pendingResequence = std::make_unique<PendingResequence>();
    return *state.pendingResequence;
}

} // namespace

void applyChanges(VariableChangeSet& changed, const PendingResequence::Setting* setting)
{
    LumboState& state = LumboState::Get();
    if (!state.sequencerVariables || changed.empty())
        return;
    if (state.strategies)
        state.strategies->UpdateAssigned(changed);
    const bool sequenced = std::any_of(changed.begin(), changed.end(), [&](const CVariableBase* variable) {
        return variable && state.sequencerVariables->IsVariableAssigned(*variable);
    });
    // A change that lays the acquisition out anew is left for later, with
    // the displays' settings, which follow the layout; any change
    // meanwhile joins it.
    // While the re-sequencing thread calculates a layout the sequencer is
    // its own: the change joins the next one, to be weighed once it is done.
    const bool pending = state.pendingResequence &&
                         (state.pendingResequence->Pending() || state.pendingResequence->Calculating());
    if (pending || (sequenced && laysOutAnew(state))) {
        pendingResequence(state).Note(setting);
        return;
    }
    // A gain, or a value nothing reads, keeps the displays as they are laid
    // out (their scan tables take longer than the change itself, and hold
    // the processing up meanwhile) unless they read it themselves.
    const bool layoutKept = !sequenced || keepsLayout(state);
    if (sequenced)
        resequence(true);
    if (!state.displays || (layoutKept && !state.displays->ReadsAny(changed)))
        return;
    // The image shown (a frozen one) is of the layout before until a frame
    // of the new one is processed.
    if (!layoutKept)
        state.displays->HoldBack();
    state.displays->UpdateAll();
}

bool IntRange(const CVariableCollection& variables, const char* name, int& least, int& most)
{
    const CVariable<int>* variable = name ? variables.FindIntVariable(name) : nullptr;
    int index = 0;
    int count = 0;
    return variable && variable->GetRangeIndex(index, count) && count != 0 && variable->GetRangeMinMax(least, most);
}

namespace {

// A motor probe's sweep is switched off by a load: its run sets it again.
bool loadsWhileImaging(const Sequencer& sequencer, KvzDriverBase& driver)
{
    const int pending = sequencer.PendingUpdates();
    return pending != -1 && Sequencer::LoadsWhileRunning(pending) && !driver.isMotorProbe();
}

// Calculating lays the cine blocks out anew under the displays that a
// processing pass may be reading; the gain curve and amplifier gain alone
// leave them be, and need not wait for a pass to end.
bool calculateAndLoad(Sequencer& sequencer, Displays* displays, bool running)
{
    Displays* const locked = Sequencer::LoadsWhileRunning(sequencer.PendingUpdates()) ? nullptr : displays;
    if (locked)
        locked->Lock(true);
    const bool ok = sequencer.Calculate(false) && (running ? sequencer.LoadWhileRunning() : sequencer.Load(false));
    if (locked)
        locked->Unlock();
    return ok;
}

} // namespace

bool restartsToLayOut()
{
    LumboState& state = LumboState::Get();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isRunning() || !state.sequencer || !state.sequencerVariables)
        return false;
    Sequencer& sequencer = *state.sequencer;
    return settingsCanImage(sequencer, *state.sequencerVariables) && sequencer.GetVariables(false) &&
           sequencer.PendingUpdates() != 0 && !loadsWhileImaging(sequencer, *driver);
}

bool resequence(bool stopFirst)
{
    LumboState& state = LumboState::Get();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const bool imaging = driver && driver->isRunning();
    if (!state.sequencer)
        return false;
    Sequencer& sequencer = *state.sequencer;
    // The tables stay those of the last settings that could image.
    if (state.sequencerVariables && !settingsCanImage(sequencer, *state.sequencerVariables))
        return false;
    if (!sequencer.GetVariables(false))
        return false;
    // A change that marks no table (a value nothing reads) loads nothing
    // (stopped, a load of nothing asks whether the board could take one),
    // and a gain goes to the running board: imaging goes on, pictures keep
    // coming while a slider moves.
    if (sequencer.PendingUpdates() == 0)
        return imaging || sequencer.Load(false);
    if (imaging && loadsWhileImaging(sequencer, *driver))
        return calculateAndLoad(sequencer, state.displays.get(), true);
    if (imaging && stopFirst)
        lumboStopImage();
    const bool ok = calculateAndLoad(sequencer, state.displays.get(), false);
    if (imaging)
        lumboRunImage();
    return ok;
}

} // namespace lumbo
