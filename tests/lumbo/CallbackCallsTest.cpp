/*
 * Checks that calls which would change the imaging state are refused when made from inside a
 * callback, and that imaging carries on. The test parameter picks the callback that makes the
 * calls; the first time it comes, it runs the whole table of calls and stores their results in
 * table order. The test body waits on atomic counters, then matches results and captured stderr to
 * the table by index, and reads the state back.
 */
#include "TestProbes.h"
#include "WaitFor.h"

#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using lumbo_test::BModeOnTestProbes;

// A changing call a callback makes; its result (void calls give 0 once
// refused, as they change nothing the test then reads).
struct ChangingCall {
    // Also the start of the message looked for in stderr, so it must be spelt as the refusal
    // prints it.
    const char* what;
    int (*call)();
};

// The comma expression makes lumboShutdown's result 0 whatever happens, so its refusal shows only
// in the message and in the state read back afterwards.
const ChangingCall kChangingCalls[] = {
    {"lumboShutdown", [] { return (lumboShutdown(), 0); }},
    {"lumboInit", [] { return lumboInit(0x100000, "", "", "", "", 3, 3, 0, 0, 64); }},
    {"lumboInitMode", [] { return lumboInitMode(LUMBO_MODE_M); }},
    {"lumboLoadMasterPreset", [] { return lumboLoadMasterPreset(); }},
    {"lumboSelectProbe", [] { return lumboSelectProbe(2); }},
    {"lumboRunImage", [] { return lumboRunImage(); }},
    {"lumboStopImage", [] { return lumboStopImage(); }},
    {"lumboSetParamI", [] { return lumboSetParamI("b-depth", 60); }},
    {"lumboSetDisplayDimensions", [] { return lumboSetDisplayDimensions(0, 80, 60); }},
};

// Every changing call, made once from the first callback that comes.
struct CallsFromCallback {
    std::atomic<int> callbacks{0};
    std::atomic<bool> made{false};
    std::vector<int> results;

    void makeOnce()
    {
        // The atomic post-increment gives 0 to one caller alone; later callbacks are still
        // counted, which is what the test waits on.
        if (callbacks++ != 0)
            return;
        for (const ChangingCall& call : kChangingCalls)
            results.push_back(call.call());
        // Set last, so that a reader who sees true also sees the filled results.
        made = true;
    }
    static void fromDisplay(void* user, int, int) { static_cast<CallsFromCallback*>(user)->makeOnce(); }
    static void fromRawData(void* user, void*, int, unsigned) { static_cast<CallsFromCallback*>(user)->makeOnce(); }
    // The pre-run callback's argument is an int: the calls are the one
    // test's.
    static CallsFromCallback* preRunCalls;
    static void fromPreRun(int) { preRunCalls->makeOnce(); }
};

CallsFromCallback* CallsFromCallback::preRunCalls = nullptr;

enum class Callback { Display, RawData, PreRun };

class CallbackCallsTest : public BModeOnTestProbes, public ::testing::WithParamInterface<Callback> {
protected:
    // Outlive the test body: imaging runs until TearDown stops it.
    CallsFromCallback calls;
    // Counted by the display callback when another callback makes the calls; stays 0 in the
    // Display case.
    std::atomic<int> pictures{0};
};

// Inside a callback every changing call is refused, saying so, and changes
// nothing: imaging goes on at the same settings, on the same display.
TEST_P(CallbackCallsTest, ChangingCallsAreRefusedAndImagingGoesOn)
{
    if (GetParam() == Callback::Display) {
        lumboSetDisplayCallback(0, CallsFromCallback::fromDisplay, &calls);
    } else if (GetParam() == Callback::PreRun) {
        // Set before the callback is registered, as fromPreRun dereferences it unchecked.
        CallsFromCallback::preRunCalls = &calls;
        lumboSetPreRunCallback(CallsFromCallback::fromPreRun, 0);
        lumboSetDisplayCallback(0, [](void* user, int, int) { ++*static_cast<std::atomic<int>*>(user); }, &pictures);
    } else {
        lumboSetRawDataCallback(CallsFromCallback::fromRawData, &calls);
        lumboSetDisplayCallback(0, [](void* user, int, int) { ++*static_cast<std::atomic<int>*>(user); }, &pictures);
    }
    const int depth = lumboGetParam("b-depth");
    testing::internal::CaptureStderr();
    ASSERT_EQ(lumboRunImage(), 1);
    // Three callbacks show that they keep coming after the refused calls; the pre-run callback is
    // awaited just once, and pictures are counted instead.
    ASSERT_TRUE(waitFor(calls.callbacks, GetParam() == Callback::PreRun ? 1 : 3));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(calls.made);
    for (std::size_t i = 0; i < calls.results.size(); ++i) {
        EXPECT_EQ(calls.results[i], 0) << kChangingCalls[i].what;
        EXPECT_NE(said.find(std::string(kChangingCalls[i].what) + ": called from a callback"), std::string::npos)
            << kChangingCalls[i].what << " said nothing:\n"
            << said;
    }
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_GT(lumboGetNumParams(), 0) << "still started";
    EXPECT_EQ(lumboGetCurrentMode(), LUMBO_MODE_B);
    EXPECT_EQ(lumboGetCurrentProbeID(), 1);
    EXPECT_EQ(lumboGetParam("b-depth"), depth);
    int width = 0;
    int height = 0;
    ASSERT_EQ(lumboGetDisplayDimensions(0, &width, &height), 1);
    // Compares both sizes as one number: had the 80 by 60 call taken effect, this would read
    // 80060.
    EXPECT_EQ(width * 1000 + height, kWidth * 1000 + kHeight);
    if (GetParam() != Callback::Display) {
        EXPECT_TRUE(waitFor(pictures, 3)) << "pictures go on";
    }
    // Stopped after the callback's refused calls, imaging starts again.
    if (GetParam() == Callback::PreRun) {
        ASSERT_EQ(lumboStopImage(), 1);
        EXPECT_EQ(lumboIsImaging(), 0);
        // The count is not reset by the stop, so new pictures are measured from here: with 5 so
        // far, the wait is for 8.
        const int before = pictures;
        ASSERT_EQ(lumboRunImage(), 1);
        EXPECT_TRUE(waitFor(pictures, before + 3)) << "pictures come after a restart";
    }
}

INSTANTIATE_TEST_SUITE_P(EachCallback, CallbackCallsTest,
                         ::testing::Values(Callback::Display, Callback::RawData, Callback::PreRun),
                         [](const auto& info) {
                             return info.param == Callback::Display   ? "Display"
                                    : info.param == Callback::RawData ? "RawData"
                                                                      : "PreRun";
                         });

} // namespace
