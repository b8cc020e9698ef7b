#include "TestData.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/sysutil.h"
#include "widgets/OnScreenKeyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A profile of its own, naming the keyboard program.
class KeyboardProfile {
public:
    explicit KeyboardProfile(const std::wstring& program)
    {
        platform::ProfileStore::setFolder(m_folder.path());
        sysutil::WriteProfileStringW(L"Settings", L"OnScreenKeyboard", program.c_str());
    }
    ~KeyboardProfile() { platform::ProfileStore::setFolder({}); }

private:
    ScratchFolder m_folder;
};

std::wstring widened(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// How long destroying a started keyboard takes.
std::chrono::milliseconds closingTime(const std::wstring& program)
{
    KeyboardProfile profile(program);
    auto keyboard = std::make_unique<OnScreenKeyboard>(nullptr);
    EXPECT_TRUE(keyboard->IsRunning());
    // Time for the child to set up its signal handling, as a keyboard would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    keyboard.reset();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

} // namespace

TEST(OnScreenKeyboardTest, ClosingEndsTheObligingKeyboardAtOnceAndKillsTheStubbornOneAfterASecond)
{
    EXPECT_LT(closingTime(widened(KVZ_KEYBOARD_OBLIGING_PATH)).count(), 900);
    const auto stubborn = closingTime(widened(KVZ_KEYBOARD_STUBBORN_PATH));
    EXPECT_GE(stubborn.count(), 1000);
    EXPECT_LT(stubborn.count(), 5000);
}

TEST(OnScreenKeyboardTest, StartsOnlyByAbsolutePath)
{
    // A bare name would be looked up on the path; it is not started.
    for (const std::wstring& program :
         {std::wstring(L"sleep"), std::wstring(L"./sleep"), std::wstring(L"/nonexistent/onboard")}) {
        KeyboardProfile profile(program);
        OnScreenKeyboard keyboard(nullptr);
        EXPECT_FALSE(keyboard.IsRunning()) << std::string(program.begin(), program.end());
    }
}
