#pragma once

#include "commonui/StateChangeTypes.h"

// A shared library, built only for the tests, with a system-state consumer
// that is one of its static objects.

// The events its consumer has received, and the last one.
int LibrarySystemStateCount();
ESystemStateChange LibrarySystemStateLastCode();
bool LibrarySystemStateLastValue();

// Raises a system-state event from inside this library.
void LibraryRaiseSystemState(ESystemStateChange code, bool value);
