#pragma once

#include <cstdint>
#include <string>

// The system's sounds: WAV files in a sound folder, named by the sound
// (an alias "SystemExclamation" is the file "SystemExclamation.wav"; a name
// that already ends in ".wav" is the file's name). They play through
// platform::WaveOut, one at a time: a new sound stops the one playing.
// Not played sounds (no folder, no file, a file that is no playable PCM WAV,
// no output) are silently skipped and reported false.
namespace platform {

// PlaySound flags.
constexpr std::uint32_t SND_SYNC = 0x0000;
constexpr std::uint32_t SND_ASYNC = 0x0001;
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
// The beep type's sound, asynchronously.
bool MessageBeep(unsigned type);

} // namespace platform
