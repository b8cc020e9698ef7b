#pragma once

#include "platform/DriveTable.h"
#include "platform/ItemIdList.h"

#include <string>
#include <vector>

// The shell's display name of an item ("Desktop", "USBSTICK (E:)", a file
// or folder name); empty for a list the shell does not know.
std::wstring shellDisplayName(LPCITEMIDLIST item);

// The drive that holds the path: the one with the longest mount point the
// path lies in. False when none does.
bool driveHolding(const std::vector<platform::Drive>& drives, const std::wstring& path, platform::Drive& holder);
