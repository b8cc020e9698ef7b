#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/SyncedFileLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

namespace {

SYSTEMTIME nextMillisecond(const SYSTEMTIME& after)
{
    // The stamps have millisecond resolution; wait for the clock to move on.
    SYSTEMTIME now = platform::GetLocalTime();
    while (now.wMilliseconds == after.wMilliseconds && now.wSecond == after.wSecond)
        now = platform::GetLocalTime();
    return now;
}

} // namespace

TEST(FileLockTest, FormsOfOnePathShareOneLock)
{
    auto first = CSyncedFileAdmin::GetAccess(std::wstring(L"/tmp/Scanner/Presets/Abdomen.xml"));
    auto second = CSyncedFileAdmin::GetAccess(L"\\TMP\\scanner//presets\\abdomen.XML");
    auto third = CSyncedFileAdmin::GetAccess(L"/tmp/scanner/./x/../presets/abdomen.xml");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first.get(), third.get());
    EXPECT_NE(first.get(), CSyncedFileAdmin::GetAccess(L"/tmp/scanner/presets/other.xml").get());
}

TEST(FileLockTest, DroppingEveryHolderFreesTheLockAndKeepsOneEntry)
{
    const std::wstring path = L"/tmp/filelock/dropped.xml";
    std::weak_ptr<CriticalSection> watch = CSyncedFileAdmin::GetAccess(path);
    EXPECT_TRUE(watch.expired());
    const std::size_t before = CSyncedFileAdmin::RegistrySize();
    auto again = CSyncedFileAdmin::GetAccess(L"/TMP/filelock/dropped.xml");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CSyncedFileAdmin::RegistrySize(), before);
    again.reset();
    CSyncedFileAdmin::GetAccess(L"/tmp/filelock/someone-else.xml");
    EXPECT_LE(CSyncedFileAdmin::RegistrySize(), before); // both dead entries swept
}

TEST(FileLockTest, NullAndShortPathsStillGiveALock)
{
    EXPECT_NE(CSyncedFileAdmin::GetAccess(static_cast<const wchar_t*>(nullptr)), nullptr);
    EXPECT_NE(CSyncedFileAdmin::GetAccess(L"x"), nullptr);
}

TEST(FileLockTest, OwningThreadReentersItsLockAndOthersWait)
{
    auto cs = CSyncedFileAdmin::GetAccess(L"/tmp/filelock/reenter.xml");
    std::promise<bool> tried;
    std::atomic<bool> otherEntered{false};
    std::thread other;
    {
        CriticalSectionLock outer(*cs);
        CriticalSectionLock inner(*cs); // must not block
        other = std::thread([&] {
            auto mine = CSyncedFileAdmin::GetAccess(L"/tmp/FILELOCK/reenter.xml");
            const bool got = mine->native()->tryEnter();
            if (got)
                mine->native()->leave();
            tried.set_value(got);
            CriticalSectionLock lock(*mine);
            otherEntered = true;
        });
        EXPECT_FALSE(tried.get_future().get());
        EXPECT_FALSE(otherEntered.load());
    }
    other.join();
    EXPECT_TRUE(otherEntered.load());
}

TEST(FileLockTest, ModificationStamps)
{
    // Stamps live as long as the process: every run takes a path of its own.
    static int run = 0;
    const std::wstring dir = L"/tmp/filelock/run" + std::to_wstring(++run);
    const std::wstring path = dir + L"/Stamped.xml";
    SYSTEMTIME zero{};
    EXPECT_FALSE(CSyncedFileAdmin::IsModified(path, zero)); // never saved: cleared stamp

    const SYSTEMTIME before = platform::GetLocalTime();
    nextMillisecond(before);
    CSyncedFileAdmin::SetModified(dir + L"//STAMPED.xml");
    const SYSTEMTIME after = nextMillisecond(platform::GetLocalTime());

    EXPECT_TRUE(CSyncedFileAdmin::IsModified(path, before));
    EXPECT_FALSE(CSyncedFileAdmin::IsModified(path, after));
    EXPECT_TRUE(CSyncedFileAdmin::IsModified(path, zero));
}

TEST(FileLockTest, ResetSystemTimeClearsItsArgument)
{
    SYSTEMTIME t = platform::GetLocalTime();
    const SYSTEMTIME cleared = CSyncedFileAdmin::ResetSystemTime(t);
    for (const SYSTEMTIME* v : std::initializer_list<const SYSTEMTIME*>{&t, &cleared}) {
        EXPECT_EQ(v->wYear, 0);
        EXPECT_EQ(v->wMonth, 0);
        EXPECT_EQ(v->wDayOfWeek, 0);
        EXPECT_EQ(v->wDay, 0);
        EXPECT_EQ(v->wHour, 0);
        EXPECT_EQ(v->wMinute, 0);
        EXPECT_EQ(v->wSecond, 0);
        EXPECT_EQ(v->wMilliseconds, 0);
    }
}

TEST(FileLockTest, ConcurrentCallersGetTheSameLock)
{
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    auto grab = [&](const wchar_t* form) {
        return std::async(std::launch::async, [start, form] {
            start.wait();
            return CSyncedFileAdmin::GetAccess(form);
        });
    };
    auto a = grab(L"/tmp/filelock/race.xml");
    auto b = grab(L"\\tmp\\FileLock\\Race.xml");
    auto held = CSyncedFileAdmin::GetAccess(L"/tmp/filelock/race.xml");
    go.set_value();
    EXPECT_EQ(a.get().get(), held.get());
    EXPECT_EQ(b.get().get(), held.get());
}

TEST(FileLockTest, AHolderKeepsThePathsLockForItsWholeLife)
{
    const std::wstring path = L"/tmp/filelock/held.xml";
    std::optional<SyncedFileLock> holder(std::in_place, path);
    // The lock stays registered while held: another reader waits on it.
    auto other = CSyncedFileAdmin::GetAccess(L"/TMP/filelock/held.xml");
    bool entered = true;
    std::thread([&] {
        entered = other->native()->tryEnter();
        if (entered)
            other->native()->leave();
    }).join();
    EXPECT_FALSE(entered);
    holder.reset();
    std::thread([&] {
        entered = other->native()->tryEnter();
        if (entered)
            other->native()->leave();
    }).join();
    EXPECT_TRUE(entered);
}
