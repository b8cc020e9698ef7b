#pragma once

#include "variables/VariableChangeSet.h"

namespace lumbo {

// The change road after a setter collected its changes: the strategies add
// theirs, a change of a variable the sequencer reads re-sequences the
// hardware, and every display reloads its settings. Nothing without
// sequencer variables or with an empty set.
void applyChanges(VariableChangeSet& changed);

// Reads the variables into the current sequencer, calculates and loads its
// tables; with stopFirst, imaging that runs is stopped first. Imaging that
// ran is restarted in every case. False without a sequencer or when a step
// failed.
bool resequence(bool stopFirst);

} // namespace lumbo
