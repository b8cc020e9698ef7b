/*
 * Loads frame files that are built in memory and written to a scratch folder, and checks what
 * AutoTraceTestData then reports. One test reads good files of both types back, frame by frame.
 * The other loads a good file before each damaged one, so that a refusal must also clear what was
 * loaded before.
 */
#include "AutoTraceFrameFile.h"

#include "console/AutoTraceTestData.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

class AutoTraceTestDataTest : public ::testing::Test {
protected:
    std::wstring file(const std::string& bytes) { return scratch.write("frames.b32", bytes); }

    ScratchFolder scratch;
    AutoTraceTestData data;
};

TEST_F(AutoTraceTestDataTest, FramesFollowTheHeaderAndPreProcessedFramesCarryFourExtraWords)
{
    for (const int type : {1, 2}) {
        const int extra = type == 2 ? 4 : 0;
        ASSERT_TRUE(data.Load(file(autoTraceFrameFile(type, 3, 4, 2, autoTraceGreyFrames(3, 4, 2, extra))))) << type;
        EXPECT_EQ(data.GetExtraWords(), extra);
        EXPECT_EQ(data.GetWidth(), 4);
        EXPECT_EQ(data.GetHeight(), 2);
        EXPECT_EQ(data.GetFrameCount(), 3);
        EXPECT_EQ(data.GetCurrentFrame(), 0);
        for (int k = 0; k < 3; ++k) {
            // The first byte is 0 in frame 0, 50 in frame 1 and 100 in frame 2, so a wrong header
            // size or a wrong step between frames shows up here. For type 2 that step includes the
            // extra words.
            std::uint32_t first = 0;
            std::memcpy(&first, data.GetFrame(k), 4);
            EXPECT_EQ(first & 0xFF, static_cast<std::uint32_t>(k * 50)) << type << " frame " << k;
        }
        // Frames 0 to 2 exist, so 3 is the first index past the end and must give null.
        EXPECT_EQ(data.GetFrame(3), nullptr);
    }
}

TEST_F(AutoTraceTestDataTest, ShortOrLyingFilesAreRefusedAndLeaveNothingLoaded)
{
    const auto frames = autoTraceGreyFrames(2, 4, 2);
    const std::string good = autoTraceFrameFile(1, 2, 4, 2, frames);
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short header", good.substr(0, 75)},
        {"a frame byte missing", good.substr(0, good.size() - 1)},
        {"2^31 - 1 frames announced", autoTraceFrameFile(1, kMax, 4, 2, frames)},
        // 65536 x 65536 pixels x 4 bytes wraps to 0 in 32 bits.
        {"a size that wraps in 32 bits", autoTraceFrameFile(1, 1, 65536, 65536, frames)},
        {"the largest sizes", autoTraceFrameFile(2, kMax, kMax, kMax, frames)},
        {"no frames", autoTraceFrameFile(1, 0, 4, 2, {})},
        {"a negative width", autoTraceFrameFile(1, 1, -4, 2, frames)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(data.Load(file(good)));
        EXPECT_FALSE(data.Load(file(c.bytes))) << c.what;
        EXPECT_FALSE(data.IsLoaded()) << c.what;
        EXPECT_EQ(data.GetFrame(0), nullptr) << c.what;
    }
    EXPECT_FALSE(data.Load(scratch.file("missing.b32")));
}

} // namespace
