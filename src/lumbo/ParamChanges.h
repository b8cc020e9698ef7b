#pragma once

#include "variables/VariableChangeSet.h"
#include "variables/CVariableCollection.h"

namespace lumbo {

// The change road after a setter collected its changes: the strategies add
// theirs, a change of a variable the sequencer reads re-sequences the
// hardware, and the displays reload their settings and lay themselves out
// anew when they read a changed variable or the sequencer laid out more
// than the board's gain. Nothing without sequencer variables or with an
// empty set.
void applyChanges(VariableChangeSet& changed);

// Reads the variables into the current sequencer, calculates and loads its
// tables; with stopFirst, imaging that runs is stopped first. Imaging that
// ran is restarted in every case. False without a sequencer or when a step
// failed.
bool resequence(bool stopFirst);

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
    if (!name || !variables.SetVariable(name, value, &changed, CVariableCollection::UPDATE_NONE))
        return false;
    applyChanges(changed);
    return true;
}

} // namespace lumbo
