// The display collection runs its processing and drawing threads at the
// highest worker priority: without the privilege to raise a thread's
// priority fully they still get the best the process's nice limit allows.

#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The nice value a worker thread of that priority runs its body at.
int niceOfWorker(int priority)
{
    std::atomic<int> nice{99};
    platform::WorkerThread thread(
        [&] {
            errno = 0;
            const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            nice = errno == 0 ? value : 99;
            return 0u;
        },
        priority);
    thread.resume();
    thread.join(-1);
    return nice;
}

// In a child process of nice 0 that gave up root with this nice limit: exits
// 0 when the highest and lowest worker priorities come out as expected.
[[noreturn]] void runUnprivileged(rlim_t limit, int highest)
{
    const rlimit nice{limit, limit};
    if (setpriority(PRIO_PROCESS, 0, 0) != 0 || setrlimit(RLIMIT_NICE, &nice) != 0 || setgid(65534) != 0 ||
        setuid(65534) != 0)
        _exit(2);
    const int high = niceOfWorker(platform::WorkerThread::kPriorityHighest);
    const int low = niceOfWorker(platform::WorkerThread::kPriorityLowest);
    if (high != highest || low != 4) {
        std::fprintf(stderr, "limit %d: highest at nice %d, lowest at %d\n", static_cast<int>(limit), high, low);
        _exit(1);
    }
    _exit(0);
}

// Whether a child of this process may set its nice limit to that value:
// root may, unless its container withholds the resource limits.
bool canSetNiceLimit(rlim_t limit)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit nice{limit, limit};
        _exit(setrlimit(RLIMIT_NICE, &nice) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WorkerThreadPriority, UnprivilegedThreadsRiseAsFarAsTheNiceLimitAllows)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "setting up a process with a nice limit of its own needs root";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        rlim_t limit;
        int highest; // nice value
    } cases[] = {
        {0, 0},   // no raise allowed: the process's own priority
        {22, -2}, // part of the way
        {30, -4}, // all the way
    };
    int skipped = 0;
    for (const auto& c : cases) {
        if (!canSetNiceLimit(c.limit)) {
            ++skipped;
            continue;
        }
        EXPECT_EXIT(runUnprivileged(c.limit, c.highest), ::testing::ExitedWithCode(0), "") << "limit " << c.limit;
    }
    if (skipped > 0)
        GTEST_SKIP() << skipped << " nice limits cannot be set here";
}

} // namespace

TEST(WorkerThreadPriority, TheThreadReportsWhetherItsPriorityCallTookEffect)
{
    std::atomic<bool> seenInBody{false};
    platform::WorkerThread* self = nullptr;
    platform::WorkerThread thread(
        [&] {
            seenInBody = self->priorityApplied();
            return 0u;
        },
        platform::WorkerThread::kPriorityLowest);
    self = &thread;
    EXPECT_FALSE(thread.priorityApplied()) << "not resumed yet";
    thread.resume();
    ASSERT_TRUE(thread.join(-1));
    EXPECT_TRUE(seenInBody) << "lowering a thread needs no privilege, and is made before the body runs";
    EXPECT_TRUE(thread.priorityApplied());
}
