#pragma once

#include <filesystem>
#include <string>

// The console library's profile readers: the host program's profile values
// under "Software\Kestrava\Orvena\" and the section, or the default when
// the value is missing or of another type.
int ConsoleGetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue);
std::wstring ConsoleGetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue);

// A folder or file path as the profile holds it (backslashes, doubled or
// not), as this machine's file system takes it.
std::filesystem::path ConsoleNativePath(std::wstring path);

// Writes an integer setting of the host program; true when it reads back.
bool WriteConsoleProfileInt(const wchar_t* section, const wchar_t* entry, int value);

// The console firmware folder of the techboard and the touch board: the
// setting "SerialTechboardFlashPath_Tovix" of "System\Revisions" (doubled
// backslashes taken as one), by default the firmware folder's "Console".
std::filesystem::path ConsoleFirmwareFolder();
