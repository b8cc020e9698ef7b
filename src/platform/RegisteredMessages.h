#pragma once

#include "platform/Message.h"

// Window messages known by name. The first registration of a name takes the
// next free number from 0xC000 up; every later one, from any library of the
// process, gets the same number, so libraries that never see each other's
// code agree on it. 0 for a null or empty name, and once the range is used up.
UINT RegisterWindowMessage(const wchar_t* name);
