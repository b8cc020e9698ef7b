#pragma once

#include "platform/ResourceModules.h"

#include <cstdint>
#include <string>

// The system's sounds: WAV files in a sound folder, named by the sound
// (an alias "SystemExclamation" is the file "SystemExclamation.wav"; a name
// that already ends in ".wav" is the file's name), or "WAVE" resources of a
// module. They play through platform::WaveOut, one at a time: a new sound
// stops the one playing, unless it is asked not to (SND_NOSTOP).
// Not played sounds (no folder, no file, a file that is no playable PCM WAV,
// no output) are silently skipped and reported false.
namespace platform {

// A resource number in the place of a resource name, as the platform passes it.
inline const wchar_t* MAKEINTRESOURCEW(unsigned id)
{
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(id & 0xFFFFu));
}
inline bool IS_INTRESOURCE(const wchar_t* name)
{
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// PlaySound flags.
constexpr std::uint32_t SND_SYNC = 0x0000;
constexpr std::uint32_t SND_ASYNC = 0x0001;
// Leaves a sound that still plays alone: the new one is not played.
constexpr std::uint32_t SND_NOSTOP = 0x0010;
// Returns at once when the output is busy instead of waiting for it.
constexpr std::uint32_t SND_NOWAIT = 0x00002000;
// The name is a resource number (MAKEINTRESOURCEW) of the module given.
constexpr std::uint32_t SND_RESOURCE = 0x00040004;
constexpr std::uint32_t SND_ALIAS = 0x00010000;
constexpr std::uint32_t SND_FILENAME = 0x00020000;

// The folder of the sound files; empty (the default) plays nothing.
void setSystemSoundFolder(const std::string& folder);
std::string systemSoundFolder();

// The sound's name for a beep type (the message box's icon values):
// "SystemHand" for 0x10 (error), "SystemQuestion" for 0x20,
// "SystemExclamation" for 0x30 (warning), "SystemAsterisk" for 0x40
// (information), else "SystemDefault".
const char* beepSoundName(unsigned type);

// Plays a sound by name (SND_ALIAS) or by path (SND_FILENAME); SND_ASYNC
// returns at once, otherwise when the sound has played. A null name stops
// the sound that plays.
bool PlaySound(const wchar_t* name, std::uint32_t flags);
// The same with a module for SND_RESOURCE, whose "WAVE" resource of that
// number plays.
bool PlaySound(const wchar_t* name, HINSTANCE module, std::uint32_t flags);
// The beep type's sound, asynchronously.
bool MessageBeep(unsigned type);

} // namespace platform
