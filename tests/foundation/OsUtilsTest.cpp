#include "foundation/osUtils.h"

#include "platform/ScratchFolder.h"
#include "platform/Thread.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;


TEST(OsUtilsTest, CreatesMissingParentsAndTheFinalFolder)
{
    ScratchFolder tmp;
    EXPECT_EQ(osUtils::CreateDirectoryW(tmp.wide(L"/a//b/")), 1);
    EXPECT_TRUE(fs::is_directory(tmp.path() / "a" / "b"));
    EXPECT_EQ(osUtils::CreateDirectoryW(tmp.wide(L"\\c\\\\d\\e")), 1);
    EXPECT_TRUE(fs::is_directory(tmp.path() / "c" / "d" / "e"));
}

TEST(OsUtilsTest, ExistingFolderGivesZeroAndStaysAsItIs)
{
    ScratchFolder tmp;
    fs::create_directories(tmp.path() / "keep");
    std::ofstream(tmp.path() / "keep" / "file.txt") << "data";
    EXPECT_EQ(osUtils::CreateDirectoryW(tmp.wide(L"/keep")), 0);
    EXPECT_EQ(osUtils::CreateDirectoryW(tmp.wide(L"/keep/")), 0);
    EXPECT_TRUE(fs::exists(tmp.path() / "keep" / "file.txt"));
}

TEST(OsUtilsTest, FailuresGiveZero)
{
    ScratchFolder tmp;
    std::ofstream(tmp.path() / "plain") << "x";
    EXPECT_EQ(osUtils::CreateDirectoryW(tmp.wide(L"/plain/sub")), 0); // a file is in the way
    EXPECT_EQ(osUtils::CreateDirectoryW(static_cast<const wchar_t*>(nullptr)), 0);
    EXPECT_EQ(osUtils::CreateDirectoryW(L""), 0);
    EXPECT_EQ(osUtils::CreateDirectoryW(L"/"), 0);
}

TEST(OsUtilsTest, NonAsciiFolderNamesReachTheDiskAsUtf8)
{
    ScratchFolder tmp;
    EXPECT_EQ(osUtils::CreateDirectoryW(tmp.wide(L"/Pr\u00E4sets/\u00DCbung")), 1);
    EXPECT_TRUE(fs::is_directory(tmp.path() / "Pr\xC3\xA4sets" / "\xC3\x9C" "bung"));
}

TEST(OsUtilsTest, EventHandles)
{
    EXPECT_FALSE(osUtils::evt_set(nullptr));
    EXPECT_FALSE(osUtils::evt_reset(nullptr));
    EXPECT_FALSE(osUtils::evt_wait(nullptr, 0));
    EXPECT_FALSE(osUtils::evt_close(nullptr));

    osUtils::Handle autoReset = osUtils::evt_create(false, false);
    ASSERT_NE(autoReset, nullptr);
    EXPECT_FALSE(osUtils::evt_wait(autoReset, 0));
    EXPECT_TRUE(osUtils::evt_set(autoReset));
    EXPECT_TRUE(osUtils::evt_wait(autoReset, 0));
    EXPECT_FALSE(osUtils::evt_wait(autoReset, 0));
    EXPECT_FALSE(osUtils::evt_wait(autoReset, 20));

    osUtils::Handle manual = osUtils::evt_create(true, true);
    EXPECT_TRUE(osUtils::evt_wait(manual, 0));
    EXPECT_TRUE(osUtils::evt_wait(manual, -1));
    EXPECT_TRUE(osUtils::evt_reset(manual));
    EXPECT_FALSE(osUtils::evt_wait(manual, 0));

    EXPECT_TRUE(osUtils::evt_close(autoReset));
    EXPECT_TRUE(osUtils::evt_close(manual));
    EXPECT_FALSE(osUtils::evt_close(manual));
    EXPECT_FALSE(osUtils::evt_set(manual));
}

TEST(OsUtilsTest, ThreadSignalsAnEvent)
{
    struct Job {
        osUtils::Handle done;
        std::atomic<int> value{0};
    } job{osUtils::evt_create(true, false)};
    const unsigned long thread = osUtils::thread_create(&job, [](void* arg) {
        auto* j = static_cast<Job*>(arg);
        j->value = 42;
        osUtils::evt_set(j->done);
    });
    ASSERT_NE(thread, ~0UL);
    EXPECT_TRUE(osUtils::evt_wait(job.done, kvztest::kPatienceMs));
    EXPECT_EQ(job.value.load(), 42);
    EXPECT_TRUE(platform::joinThread(thread));
    osUtils::evt_close(job.done);
}

TEST(OsUtilsTest, SleepWaitsAtLeastThatLong)
{
    const auto start = std::chrono::steady_clock::now();
    osUtils::sleep(15);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
    osUtils::sleep(0);
    osUtils::sleep(-1); // returns
}
