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

// MessageBeep types.
constexpr unsigned MB_OK = 0x00000000u;
constexpr unsigned MB_ICONHAND = 0x00000010u;
constexpr unsigned MB_ICONQUESTION = 0x00000020u;
constexpr unsigned MB_ICONEXCLAMATION = 0x00000030u;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x00000040u;
constexpr unsigned MB_SIMPLEBEEP = 0xFFFFFFFFu;

// PlaySound flags.
constexpr std::uint32_t SND_SYNC = 0x0000;
constexpr std::uint32_t SND_ASYNC = 0x0001;
constexpr std::uint32_t SND_ALIAS = 0x00010000;
constexpr std::uint32_t SND_FILENAME = 0x00020000;

// The folder of the sound files; empty (the default) plays nothing.
void setSystemSoundFolder(const std::string& folder);
std::string systemSoundFolder();

// The sound's name for a beep type: "SystemHand", "SystemQuestion",
// "SystemExclamation", "SystemAsterisk", else "SystemDefault".
const char* beepSoundName(unsigned type);

// Plays a sound by name (SND_ALIAS) or by path (SND_FILENAME); SND_ASYNC
// returns at once, otherwise when the sound has played. A null name stops
// the sound that plays.
bool PlaySound(const wchar_t* name, std::uint32_t flags);
// The beep type's sound, asynchronously.
bool MessageBeep(unsigned type);

} // namespace platform
