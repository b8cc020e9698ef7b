#include "console/ConsoleSounds.h"

#include "console/ConsoleProfile.h"
#include "platform/SystemSounds.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr const wchar_t* kConsoleModuleName = L"console";
constexpr DWORD kConsoleDefaultSoundFlags =
    platform::SND_RESOURCE | platform::SND_NOWAIT | platform::SND_NOSTOP | platform::SND_ASYNC;

void appendConsoleLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// A short click: a tone that dies away within a few milliseconds, as a
// 22050 Hz mono 16-bit PCM WAVE image.
std::string consoleClickWave(double frequency, double milliseconds)
{
    constexpr std::uint32_t rate = 22050;
    const auto count = static_cast<std::uint32_t>(rate * milliseconds / 1000.0);
    std::string samples;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::exp(-t * 6000.0 / milliseconds);
        const double value = 12000.0 * envelope * std::sin(2.0 * 3.14159265358979 * frequency * t);
        appendConsoleLittleEndian(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)), 2);
    }
    std::string wave = "RIFF";
    appendConsoleLittleEndian(wave, static_cast<std::uint32_t>(36 + samples.size()), 4);
    wave += "WAVEfmt ";
    appendConsoleLittleEndian(wave, 16, 4);
    appendConsoleLittleEndian(wave, 1, 2); // PCM
    appendConsoleLittleEndian(wave, 1, 2); // mono
    appendConsoleLittleEndian(wave, rate, 4);
    appendConsoleLittleEndian(wave, rate * 2, 4);
    appendConsoleLittleEndian(wave, 2, 2);
    appendConsoleLittleEndian(wave, 16, 2);
    wave += "data";
    appendConsoleLittleEndian(wave, static_cast<std::uint32_t>(samples.size()), 4);
    return wave + samples;
}

HINSTANCE registerConsoleModule()
{
    const HINSTANCE module = platform::resources::registerModule(kConsoleModuleName);
    platform::resources::setData(module, L"WAVE", kConsolePressClick, consoleClickWave(2400.0, 12.0));
    platform::resources::setData(module, L"WAVE", kConsoleReleaseClick, consoleClickWave(1600.0, 10.0));
    platform::resources::setData(module, L"WAVE", kConsolePagePressClick, consoleClickWave(3000.0, 14.0));
    platform::resources::setData(module, L"WAVE", kConsolePageReleaseClick, consoleClickWave(2000.0, 12.0));
    return module;
}

} // namespace

HINSTANCE GetConsoleModule()
{
    static const HINSTANCE module = registerConsoleModule();
    return module;
}

BOOL PlayConsoleResourceSound(HINSTANCE module, UINT resourceId, DWORD flags)
{
    return platform::PlaySound(platform::MAKEINTRESOURCEW(resourceId), module,
                               flags == 0 ? kConsoleDefaultSoundFlags : flags)
               ? 1
               : 0;
}

bool IsTouchSoundOn()
{
    return ConsoleGetProfileInt(L"Settings", L"SilentTouch", 0) == 0;
}

void PlayTouchSound(UINT resourceId, DWORD flags)
{
    if (IsTouchSoundOn())
        PlayConsoleResourceSound(GetConsoleModule(), resourceId, flags);
}
