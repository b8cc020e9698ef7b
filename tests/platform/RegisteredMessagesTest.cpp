#include "platform/RegisteredMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

TEST(RegisteredMessages, OneNumberPerNameFromTheRegisteredRange)
{
    const UINT first = RegisterWindowMessage(L"RegisteredMessagesTest first");
    const UINT second = RegisterWindowMessage(L"RegisteredMessagesTest second");
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(second, 0xFFFFu);
    EXPECT_NE(first, second);
    EXPECT_EQ(RegisterWindowMessage(L"RegisteredMessagesTest first"), first);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
    EXPECT_EQ(RegisterWindowMessage(L""), 0u);
}

TEST(RegisteredMessages, ThreadsRegisteringOneNameAgree)
{
    std::vector<UINT> numbers(8);
    std::vector<std::thread> threads;
    for (auto& number : numbers)
        threads.emplace_back([&number] { number = RegisterWindowMessage(L"RegisteredMessagesTest shared"); });
    for (auto& thread : threads)
        thread.join();
    for (const UINT number : numbers)
        EXPECT_EQ(number, numbers.front());
}

namespace {

// Registers new names until the range is used up; exits 0 when the numbers
// rose to 0xFFFF without a repeat and a known name still has its number.
[[noreturn]] void registerUntilTheRangeIsUsedUp()
{
    UINT first = 0;
    UINT last = 0;
    for (int i = 0;; ++i) {
        const UINT number = RegisterWindowMessage((L"RegisteredMessagesTest " + std::to_wstring(i)).c_str());
        if (number == 0)
            break;
        if (number <= last)
            std::exit(2);
        first = first ? first : number;
        last = number;
    }
    std::exit(last == 0xFFFF && RegisterWindowMessage(L"RegisteredMessagesTest 0") == first ? 0 : 1);
}

} // namespace

TEST(RegisteredMessages, TheRangeRunsOutWithoutReusingANumber)
{
    // In a child process, so that this program's other registrations still find numbers.
    EXPECT_EXIT(registerUntilTheRangeIsUsedUp(), ::testing::ExitedWithCode(0), "");
}
