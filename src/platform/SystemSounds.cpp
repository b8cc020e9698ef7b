#include "platform/SystemSounds.h"

#include "platform/Utf8.h"
#include "platform/WaveOut.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct SoundPlayback {
    HWAVEOUT device = nullptr;
    std::string bytes;
    WaveHeader header;
};

std::mutex g_soundMutex;
std::string g_soundFolder;
SoundPlayback g_soundPlaying;

std::uint32_t soundLittleEndian(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The format and the sample bytes of a RIFF WAVE image; false when it is
// cut short or lacks its format or data chunk.
bool parseWaveBytes(const std::string& bytes, WaveFormat& format, std::string& samples)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    bool haveFormat = false;
    std::size_t at = 12;
    while (bytes.size() - at >= 8) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = soundLittleEndian(bytes, at + 4, 4);
        at += 8;
        if (size > bytes.size() - at)
            return false;
        if (id == "fmt " && size >= 16) {
            format.formatTag = static_cast<std::uint16_t>(soundLittleEndian(bytes, at, 2));
            format.channels = static_cast<std::uint16_t>(soundLittleEndian(bytes, at + 2, 2));
            format.samplesPerSec = soundLittleEndian(bytes, at + 4, 4);
            format.avgBytesPerSec = soundLittleEndian(bytes, at + 8, 4);
            format.blockAlign = static_cast<std::uint16_t>(soundLittleEndian(bytes, at + 12, 2));
            format.bitsPerSample = static_cast<std::uint16_t>(soundLittleEndian(bytes, at + 14, 2));
            format.extraSize = 0;
            haveFormat = true;
        } else if (id == "data") {
            samples = bytes.substr(at, size);
            return haveFormat && isPlayablePcm(format);
        }
        at += size + (size & 1u);
    }
    return false;
}

bool readWaveFile(const std::string& path, WaveFormat& format, std::string& samples)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parseWaveBytes(bytes, format, samples);
}

bool endsWithWav(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".wav";
}

// The file of a sound: the path itself, or the alias in the sound folder.
// An alias that would leave the folder names no sound.
std::string soundPath(const std::string& name, std::uint32_t flags, const std::string& folder)
{
    if ((flags & SND_FILENAME) != 0)
        return name;
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    return folder + "/" + name + (endsWithWav(name) ? "" : ".wav");
}

// The sound's format and samples: a module's resource, a file or an alias.
bool loadSound(const wchar_t* name, HINSTANCE module, std::uint32_t flags, const std::string& folder,
               WaveFormat& format, std::string& samples)
{
    if ((flags & SND_RESOURCE) == SND_RESOURCE) {
        std::string bytes;
        return IS_INTRESOURCE(name) &&
               resources::loadData(module, L"WAVE", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)),
                                   bytes) &&
               parseWaveBytes(bytes, format, samples);
    }
    const std::string path = soundPath(toUtf8(name), flags, folder);
    return !path.empty() && readWaveFile(path, format, samples);
}

bool stillPlaying(SoundPlayback& playback)
{
    return playback.device != nullptr &&
           (waveOutHeaderFlags(playback.device, &playback.header) & WHDR_DONE) == 0;
}

void stopPlayback(SoundPlayback& playback)
{
    if (playback.device == nullptr)
        return;
    waveOutReset(playback.device);
    waveOutUnprepareHeader(playback.device, &playback.header, sizeof playback.header);
    waveOutClose(playback.device);
    playback = SoundPlayback{};
}

bool startPlayback(SoundPlayback& playback, const WaveFormat& format)
{
    if (waveOutOpen(&playback.device, WAVE_MAPPER, &format, nullptr, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        playback.device = nullptr;
        return false;
    }
    playback.header = WaveHeader{};
    playback.header.data = playback.bytes.data();
    playback.header.bufferLength = static_cast<std::uint32_t>(playback.bytes.size());
    if (waveOutPrepareHeader(playback.device, &playback.header, sizeof playback.header) != MMSYSERR_NOERROR ||
        waveOutWrite(playback.device, &playback.header, sizeof playback.header) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(playback.device, &playback.header, sizeof playback.header);
        waveOutClose(playback.device);
        playback = SoundPlayback{};
        return false;
    }
    return true;
}

} // namespace

void setSystemSoundFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_soundMutex);
    g_soundFolder = folder;
}

std::string systemSoundFolder()
{
    std::lock_guard<std::mutex> lock(g_soundMutex);
    return g_soundFolder;
}

const char* beepSoundName(unsigned type)
{
    switch (type) {
    case 0x10:
        return "SystemHand";
    case 0x20:
        return "SystemQuestion";
    case 0x30:
        return "SystemExclamation";
    case 0x40:
        return "SystemAsterisk";
    default:
        return "SystemDefault";
    }
}

bool PlaySound(const wchar_t* name, std::uint32_t flags)
{
    return PlaySound(name, nullptr, flags);
}

bool PlaySound(const wchar_t* name, HINSTANCE module, std::uint32_t flags)
{
    std::unique_lock<std::mutex> lock(g_soundMutex);
    if (name != nullptr && (flags & SND_NOSTOP) != 0 && stillPlaying(g_soundPlaying))
        return false;
    stopPlayback(g_soundPlaying);
    if (name == nullptr)
        return true;
    WaveFormat format;
    SoundPlayback playback;
    if (!loadSound(name, module, flags, g_soundFolder, format, playback.bytes) || playback.bytes.empty())
        return false;
    if ((flags & SND_ASYNC) != 0) {
        g_soundPlaying = std::move(playback);
        return startPlayback(g_soundPlaying, format);
    }
    lock.unlock();
    if (!startPlayback(playback, format))
        return false;
    while ((waveOutHeaderFlags(playback.device, &playback.header) & WHDR_DONE) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stopPlayback(playback);
    return true;
}

bool MessageBeep(unsigned type)
{
    return PlaySound(fromUtf8(beepSoundName(type)).c_str(), SND_ALIAS | SND_ASYNC);
}

} // namespace platform
