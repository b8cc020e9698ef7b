#pragma once

#include "lumbo/PendingResequence.h"
#include "variables/CVariableBase.h"
#include "variables/CVariableCollection.h"
#include "variables/VariableChangeSet.h"

namespace lumbo {

// The change road after a setter collected its changes: the strategies add
// theirs, a change of a variable the sequencer reads re-sequences the
// hardware, and the displays reload their settings and lay themselves out
// anew when they read a changed variable or the sequencer laid out more
// than the board's gain. Nothing without sequencer variables or with an
// empty set. `setting`: the variable a setter set and its value before,
// which lets a change taken back while one is pending drop it.
void applyChanges(VariableChangeSet& changed, const PendingResequence::Setting* setting = nullptr);

// Reads the variables into the current sequencer, calculates and loads its
// tables; with stopFirst, imaging that runs is stopped first. Imaging that
// ran is restarted in every case. False without a sequencer or when a step
// failed.
bool resequence(bool stopFirst);

// Whether resequence(true) would stop imaging to lay the acquisition out
// anew: imaging, with settings that can image and that mark more than the
// running board takes. With the SDK held.
bool restartsToLayOut();

// The least and most values the integer parameter's ranges allow; false
// when it has none (or no such parameter).
bool IntRange(const CVariableCollection& variables, const char* name, int& least, int& most);

// Sets one variable of the collection into a change set of its own and runs
// the change road; false, with nothing changed, when the variable refuses
// the value or there is none of that name and type.
template <typename T>
bool setVariable(const CVariableCollection& variables, const char* name, const T& value)
{
    VariableChangeSet changed;
    CVariableBase* variable = name ? variables.FindVariable(name, true) : nullptr;
    const PendingResequence::Setting setting{variable, variable ? variable->GetValueString() : std::wstring()};
    if (!name || !variables.SetVariable(name, value, &changed, CVariableCollection::UPDATE_NONE))
        return false;
    applyChanges(changed, &setting);
    return true;
}

} // namespace lumbo
