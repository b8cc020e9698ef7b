#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/ThreadId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace {

struct Job {
    std::atomic<uint32_t> threadId{0};
    std::atomic<int> runs{0};
};

void work(void* arg)
{
    auto* job = static_cast<Job*>(arg);
    job->threadId = platform::CurrentThreadId();
    ++job->runs;
}

} // namespace

TEST(ThreadTest, RunsTheFunctionWithItsArgumentOnANewThread)
{
    Job job;
    const unsigned long handle = platform::startThread(&work, &job);
    ASSERT_NE(handle, platform::kInvalidThreadHandle);
    ASSERT_NE(handle, 0ul);
    EXPECT_TRUE(platform::joinThread(handle));
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_NE(job.threadId.load(), platform::CurrentThreadId());
    EXPECT_TRUE(platform::joinThread(handle)); // has ended: nothing to wait for
}

TEST(ThreadTest, ManyThreadsGetDistinctHandlesAndIds)
{
    constexpr int kThreads = 8;
    Job jobs[kThreads];
    std::set<unsigned long> handles;
    for (Job& job : jobs)
        handles.insert(platform::startThread(&work, &job));
    EXPECT_EQ(handles.size(), static_cast<size_t>(kThreads));
    for (unsigned long h : handles)
        EXPECT_TRUE(platform::joinThread(h));
    std::set<uint32_t> ids;
    for (Job& job : jobs)
        ids.insert(job.threadId.load());
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads));
    EXPECT_EQ(ids.count(platform::kNoThreadId), 0u);
}

TEST(ThreadTest, NullFunctionAndUnknownHandleFail)
{
    EXPECT_EQ(platform::startThread(nullptr, nullptr), platform::kInvalidThreadHandle);
    EXPECT_FALSE(platform::joinThread(0));
    EXPECT_FALSE(platform::joinThread(platform::kInvalidThreadHandle));
    EXPECT_FALSE(platform::joinThread(1ul << 40)); // never handed out
}

TEST(ThreadTest, JoiningItsOwnHandleFromInsideFails)
{
    struct Self {
        platform::Event started{true, false};
        unsigned long handle = 0;
        bool joined = true;
    } self;
    const unsigned long h = platform::startThread(
        [](void* arg) {
            auto* s = static_cast<Self*>(arg);
            s->started.wait(10000);
            s->joined = platform::joinThread(s->handle);
        },
        &self);
    self.handle = h;
    self.started.set();
    EXPECT_TRUE(platform::joinThread(h));
    EXPECT_FALSE(self.joined);
}

TEST(ThreadTest, CurrentThreadIdIsStableWithinAThread)
{
    EXPECT_EQ(platform::CurrentThreadId(), platform::CurrentThreadId());
}
