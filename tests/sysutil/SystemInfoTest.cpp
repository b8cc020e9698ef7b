#include "sysutil/CpuUtils.h"
#include "sysutil/MultiGateHandler.h"
#include "sysutil/SystemInfo.h"
#include "sysutil/TimeStamp.h"

#include "platform/FileTime.h"
#include "platform/SystemTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

uint64_t units(const TimeStamp& t)
{
    return t.value();
}

TEST(TimeStampTest, ConversionsAgreeOnTheUnit)
{
    EXPECT_EQ(units(TimeStamp::FromMilliseconds(1)), 10000u);
    EXPECT_EQ(TimeStamp::FromMilliseconds(1), TimeStamp::FromMicroseconds(1000));
    EXPECT_EQ(units(TimeStamp::FromNanoseconds(199)), 1u);
    EXPECT_EQ(units(TimeStamp::FromMicroseconds(1.26)), 13u);
    EXPECT_EQ(units(TimeStamp::FromMilliseconds(0.00004)), 0u);
    EXPECT_EQ(units(TimeStamp::FromMilliseconds(2.5)), 25000u);
    EXPECT_EQ(units(TimeStamp::FromMilliseconds(-1) + TimeStamp::FromMilliseconds(1)), 0u);
    EXPECT_EQ(units(TimeStamp::FromMilliseconds(-1)), static_cast<uint64_t>(-10000));
    EXPECT_EQ(units(TimeStamp::FromMicroseconds(-1.0)), static_cast<uint64_t>(-9)); // -10 + 0.5, truncated
    EXPECT_EQ(units(TimeStamp()), 0u);
}

TEST(TimeStampTest, ArithmeticAndComparisonsAreUnsignedModulo64Bits)
{
    TimeStamp t = TimeStamp::FromMilliseconds(5);
    t -= TimeStamp::FromMilliseconds(7);
    EXPECT_GT(t, TimeStamp::FromMilliseconds(5));
    t += TimeStamp::FromMilliseconds(2);
    EXPECT_EQ(t, TimeStamp());
    EXPECT_LT(TimeStamp::FromMicroseconds(1), TimeStamp::FromMicroseconds(2));
    EXPECT_LE(TimeStamp::FromMicroseconds(2), TimeStamp::FromMicroseconds(2));
    EXPECT_GE(TimeStamp::FromMicroseconds(2), TimeStamp::FromMicroseconds(2));
    EXPECT_NE(TimeStamp::FromMicroseconds(1), TimeStamp::FromMicroseconds(2));
    EXPECT_EQ(TimeStamp::FromMilliseconds(3) - TimeStamp::FromMilliseconds(1), TimeStamp::FromMilliseconds(2));
}

TEST(TimeStampTest, FileAndSystemTimeFormsCarryTheSameInstant)
{
    const SYSTEMTIME when{2014, 3, 5, 7, 13, 5, 9, 42};
    const FILETIME file = platform::SystemTimeToFileTime(when);
    ULARGE_INTEGER value;
    value.u.LowPart = file.dwLowDateTime;
    value.u.HighPart = file.dwHighDateTime;
    const TimeStamp stamp(value);
    EXPECT_EQ(stamp.ToFileTime().dwLowDateTime, file.dwLowDateTime);
    EXPECT_EQ(stamp.ToFileTime().dwHighDateTime, file.dwHighDateTime);
    const SYSTEMTIME back = stamp.ToSystemTime();
    EXPECT_EQ(std::memcmp(&back, &when, sizeof when), 0);
    value.QuadPart = 0;
    const SYSTEMTIME origin = TimeStamp(value).ToSystemTime();
    EXPECT_EQ(origin.wYear, 1601);
    EXPECT_EQ(origin.wDayOfWeek, 1);
}

TEST(TimeStampTest, NowFollowsTheLocalClockAndNeverGoesBack)
{
    const SYSTEMTIME local = platform::GetLocalTime();
    const TimeStamp now = TimeStamp::Now();
    const FILETIME f = platform::SystemTimeToFileTime(local);
    const uint64_t localUnits = (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    const int64_t difference = static_cast<int64_t>(now.value() - localUnits);
    EXPECT_LT(std::llabs(difference), 50000000LL); // within 5 s
    TimeStamp previous = TimeStamp::Now();
    for (int i = 0; i < 10000; ++i) {
        const TimeStamp next = TimeStamp::Now();
        ASSERT_GE(next, previous);
        previous = next;
    }
}

TEST(CpuUtilsTest, UsageIsMinusOneBeforeTheFirstSample)
{
    // The samples are process-wide: ask a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(CpuUtils::GetUsage() == -1 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    CpuUtils::InitIfNot();
    CpuUtils::InitIfNot();
    for (int i = 0; i < 3; ++i) {
        const int usage = CpuUtils::GetUsage();
        EXPECT_GE(usage, 0);
        EXPECT_LE(usage, 100);
    }
}

TEST(CpuUtilsTest, MemoryCountersComeFromTheSystem)
{
    unsigned long load = 1000;
    const uint64_t freeMiB = CpuUtils::GetFreeMemory(load);
    EXPECT_GT(freeMiB, 0u);
    EXPECT_LE(load, 100u);

    _sys_info info;
    info.platform = 99;
    EXPECT_EQ(_sysInfo(&info), 1);
    EXPECT_GE(info.processors, 1);
    EXPECT_GE(info.totalMemory, info.freeMemory);
    EXPECT_GT(info.freeMemory, 0u);
#if defined(__x86_64__)
    EXPECT_EQ(info.platform, 0);
#endif
}

#if defined(__x86_64__)
TEST(CpuIdTest, DescribesThisProcessor)
{
    const int bits = _cpuid(nullptr);
    // Every x86-64 processor has MMX, SSE and SSE2.
    EXPECT_EQ(bits & 7, 7);
    _cpu_info info;
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(_cpuid(&info), bits);
    EXPECT_EQ(info.features, bits);
    EXPECT_EQ(std::strlen(info.vendor), 12u);
    EXPECT_EQ(info.wordA, 0);
    EXPECT_EQ(info.wordB, 15);
    EXPECT_LT(std::strlen(info.name), sizeof info.name);
    EXPECT_STREQ(info.name, _cpuModelName(info.vendor, info.family, info.model));
    EXPECT_EQ(info.brand[63], 0);
    EXPECT_GE(info.stepping, 0);
    EXPECT_LE(info.stepping, 15);
}
#endif

TEST(CpuIdTest, ModelNamesFromTheTable)
{
    const struct {
        const char* vendor;
        int family;
        int model;
        const char* name;
    } cases[] = {
        {"GenuineIntel", 6, 9, "Unknown"},      {"GenuineIntel", 6, 10, "INTEL Pentium-III"},
        {"GenuineIntel", 6, 5, "INTEL Pentium-II"}, {"GenuineIntel", 4, 1, "INTEL 486DX"},
        {"GenuineIntel", 4, 6, "Unknown"},      {"GenuineIntel", 15, 0, "INTEL Pentium-4"},
        {"GenuineIntel", 15, 1, "Unknown"},     {"AuthenticAMD", 4, 13, "AMD Am486"},
        {"AuthenticAMD", 5, 4, "Unknown"},      {"AuthenticAMD", 5, 15, "AMD K6-3"},
        {"AuthenticAMD", 6, 2, "AMD ATHLON"},   {"AuthenticAMD", 23, 1, "Unknown"},
        {"CyrixInstead", 99, 99, "Cyrix"},      {"CentaurHauls", 6, 0, "Centaur"},
        {"SomeoneElse!", 6, 10, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(_cpuModelName(c.vendor, c.family, c.model), c.name) << c.vendor << c.family << c.model;
}

TEST(CpuIdTest, FamilyUsesTheExtendedFieldOnlyForFamily15)
{
    EXPECT_EQ(_cpuFamily(0x00000665), 6);
    EXPECT_EQ(_cpuFamily(0x00000F29), 15);
    EXPECT_EQ(_cpuFamily(0x00800F11), 8 * 16 + 15);
}

struct RecordingHandler : MultiGateHandler {
    RecordingHandler() = default;
    RecordingHandler(const RecordingHandler& other) : MultiGateHandler(other) {}
    ~RecordingHandler() override = default;
    void OnImage(const unsigned char* d, int w, int h) override
    {
        data = d;
        width = w;
        height = h;
        ++images;
    }
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int images = 0;
};

TEST(MultiGateHandlerTest, ImagesReachTheRegisteredHandlerOnly)
{
    const unsigned char pixels[6] = {};
    MultiGateHandler::UpdateImage(pixels, 3, 2); // nobody there: nothing
    auto handler = std::make_unique<RecordingHandler>();
    MultiGateHandler::UpdateImage(pixels, 3, 2);
    EXPECT_EQ(handler->images, 1);
    EXPECT_EQ(handler->data, pixels);
    EXPECT_EQ(handler->width, 3);
    EXPECT_EQ(handler->height, 2);
    {
        RecordingHandler copy(*handler);
        MultiGateHandler::UpdateImage(pixels, 3, 2);
        EXPECT_EQ(copy.images, 0);
    }
    MultiGateHandler::UpdateImage(pixels, 3, 2);
    EXPECT_EQ(handler->images, 3);
    handler.reset();
    MultiGateHandler::UpdateImage(pixels, 3, 2);
}

} // namespace
