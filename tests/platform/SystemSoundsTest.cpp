#include "platform/SystemSounds.h"
#include "simulators/WaveOutMemorySink.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Beep types: the message box's icon values.
constexpr unsigned kBeepDefault = 0x00;
constexpr unsigned kBeepError = 0x10;
constexpr unsigned kBeepWarning = 0x30;

std::string littleEndianBytes(std::uint32_t value, int size)
{
    std::string out;
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    return out;
}

// A mono 16-bit PCM RIFF WAVE file; a list chunk of odd size sits before
// the data so that the reader has to step over it and its pad byte.
std::string monoWave(const std::string& samples, std::uint16_t formatTag = 1)
{
    std::string fmt = littleEndianBytes(formatTag, 2) + littleEndianBytes(1, 2) + littleEndianBytes(8000, 4) +
                      littleEndianBytes(16000, 4) + littleEndianBytes(2, 2) + littleEndianBytes(16, 2);
    std::string body = "WAVE";
    body += "fmt " + littleEndianBytes(16, 4) + fmt;
    body += "LIST" + littleEndianBytes(3, 4) + "abc" + std::string(1, '\0');
    body += "data" + littleEndianBytes(static_cast<std::uint32_t>(samples.size()), 4) + samples;
    return "RIFF" + littleEndianBytes(static_cast<std::uint32_t>(body.size()), 4) + body;
}

class SystemSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setWaveOutBackend(&sink);
        platform::setSystemSoundFolder(folder.path().string());
    }
    void TearDown() override
    {
        platform::PlaySound(nullptr, 0);
        platform::setSystemSoundFolder("");
        platform::setWaveOutBackend(nullptr);
    }

    std::string played() const { return sink.device() != nullptr ? sink.device()->played() : std::string(); }

    ScratchFolder folder;
    WaveOutMemorySink sink{true};
};

} // namespace

TEST_F(SystemSounds, TheWarningBeepPlaysItsFileFromTheSoundFolder)
{
    folder.store("SystemExclamation.wav", monoWave(std::string("\x01\x02\x03\x04", 4)));
    folder.store("SystemDefault.wav", monoWave(std::string("\x05\x06", 2)));
    ASSERT_TRUE(platform::MessageBeep(kBeepWarning));
    ASSERT_NE(sink.device(), nullptr);
    EXPECT_EQ(sink.device()->format().samplesPerSec, 8000u);
    EXPECT_EQ(played(), std::string("\x01\x02\x03\x04", 4));

    // A new sound stops the one before; a null name stops it without another.
    ASSERT_TRUE(platform::MessageBeep(kBeepDefault));
    EXPECT_EQ(played(), std::string("\x05\x06", 2));
    platform::PlaySound(nullptr, 0);
    EXPECT_EQ(sink.device(), nullptr);
}

TEST_F(SystemSounds, SoundsByNameAndByPath)
{
    folder.store("Windows XP Shutdown.wav", monoWave(std::string("\x11\x12", 2)));
    ASSERT_TRUE(platform::PlaySound(L"Windows XP Shutdown.wav", platform::SND_ALIAS | platform::SND_ASYNC));
    EXPECT_EQ(played(), std::string("\x11\x12", 2));

    // Played synchronously the call returns once the sound is over, with
    // the output closed again.
    const std::wstring path = folder.store("other/tone.wav", monoWave(std::string("\x21\x22", 2))).wstring();
    ASSERT_TRUE(platform::PlaySound(path.c_str(), platform::SND_FILENAME));
    EXPECT_EQ(sink.device(), nullptr);
}

TEST_F(SystemSounds, SoundsThatCannotPlayAreSkipped)
{
    const std::string good = monoWave(std::string("\x01\x02", 2));
    folder.store("cut.wav", good.substr(0, good.size() - 1));
    folder.store("float.wav", monoWave(std::string("\x01\x02", 2), 3));
    folder.store("notriff.wav", "RIFX" + good.substr(4));
    folder.store("sub/inner.wav", good);
    for (const wchar_t* name : {L"missing", L"cut", L"float", L"notriff", L"../x", L"sub/inner", L""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_FALSE(platform::PlaySound(name, platform::SND_ALIAS | platform::SND_ASYNC));
        EXPECT_EQ(sink.device(), nullptr);
    }

    folder.store("SystemHand.wav", good);
    platform::setSystemSoundFolder("");
    EXPECT_FALSE(platform::MessageBeep(kBeepError));
    sink.failNextOpen(platform::MMSYSERR_NODRIVER);
    platform::setSystemSoundFolder(folder.path().string());
    EXPECT_FALSE(platform::MessageBeep(kBeepError));
    EXPECT_TRUE(platform::MessageBeep(kBeepError));
}

TEST(ResourceSounds, AModulesWaveResourcePlaysAndNoStopLeavesAPlayingSoundAlone)
{
    WaveOutMemorySink sink{false}; // blocks play only as far as the test lets them
    platform::setWaveOutBackend(&sink);
    const HINSTANCE module = platform::resources::registerModule(L"soundtest");
    ASSERT_TRUE(platform::resources::setData(module, L"WAVE", 101, monoWave(std::string("\x01\x02\x03\x04", 4))));
    ASSERT_TRUE(platform::resources::setData(module, L"WAVE", 102, monoWave(std::string("\x05\x06", 2))));
    const std::uint32_t flags = platform::SND_RESOURCE | platform::SND_ASYNC | platform::SND_NOSTOP;

    ASSERT_TRUE(platform::PlaySound(platform::MAKEINTRESOURCEW(101), module, flags));
    ASSERT_NE(nullptr, sink.device());
    sink.device()->advanceFrames(1);
    EXPECT_FALSE(platform::PlaySound(platform::MAKEINTRESOURCEW(102), module, flags));
    sink.device()->playAll();
    EXPECT_EQ(std::string("\x01\x02\x03\x04", 4), sink.device()->played());

    // Once it is over the next one plays; without SND_NOSTOP it would have cut in.
    ASSERT_TRUE(platform::PlaySound(platform::MAKEINTRESOURCEW(102), module, flags));
    ASSERT_TRUE(platform::PlaySound(platform::MAKEINTRESOURCEW(101), module, platform::SND_RESOURCE | platform::SND_ASYNC));
    sink.device()->playAll();
    EXPECT_EQ(std::string("\x01\x02\x03\x04", 4), sink.device()->played());

    EXPECT_FALSE(platform::PlaySound(platform::MAKEINTRESOURCEW(103), module, platform::SND_RESOURCE | platform::SND_ASYNC));
    EXPECT_FALSE(platform::PlaySound(platform::MAKEINTRESOURCEW(101), nullptr, platform::SND_RESOURCE | platform::SND_ASYNC));
    platform::PlaySound(nullptr, 0);
    platform::setWaveOutBackend(nullptr);
}
