#pragma once

// Empties the current study (undecorated name for the host): every item of
// its folder goes with its side record (the item's name plus ".xml"); the
// study's own records stay.
extern "C" void ClearPatientStudy();
