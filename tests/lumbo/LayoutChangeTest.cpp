#include "TestProbes.h"
#include "WaitFor.h"

#include "lumbo/Displays.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using lumbo_test::BModeOnTestProbes;
using Clock = std::chrono::steady_clock;

// The pictures a display callback was told of, and those among them told
// after a setter returned while the board still ran the run that setter's
// change was made in (a picture of the settings before).
struct LayoutPictures {
    const simulators::PciSimulatedBoard* board = nullptr;
    std::atomic<int> count{0};
    // The board's run the last change was made in; 0 before a change.
    std::atomic<std::uint32_t> changedInRun{0};
    std::atomic<int> ofOldRun{0};
    // The hardware counter of the last picture told.
    std::atomic<int> lastCounter{-1};
    // The raw frames told, those of the old run among them, and those whose
    // size lumboGetFrameSize gave in the callback was not `frameSize`.
    std::atomic<int> rawCount{0};
    std::atomic<int> rawOfOldRun{0};
    std::atomic<int> frameSize{0};
    std::atomic<int> rawOfOtherSize{0};

    static void onRawFrame(void* user, void*, int, unsigned)
    {
        auto& pictures = *static_cast<LayoutPictures*>(user);
        const std::uint32_t run = pictures.changedInRun;
        if (run != 0 && pictures.board->boardThreadsStarted() == run)
            ++pictures.rawOfOldRun;
        const int size = pictures.frameSize;
        if (size != 0 && lumboGetFrameSize(0) != size)
            ++pictures.rawOfOtherSize;
        ++pictures.rawCount;
    }

    static void onPicture(void* user, int counter, int)
    {
        auto& pictures = *static_cast<LayoutPictures*>(user);
        pictures.lastCounter = counter;
        const std::uint32_t run = pictures.changedInRun;
        if (run != 0 && pictures.board->boardThreadsStarted() == run)
            ++pictures.ofOldRun;
        ++pictures.count;
    }
};

// B imaging on the linear probe, its pictures told to a LayoutPictures.
class LayoutChangeTest : public BModeOnTestProbes {
protected:
    void SetUp() override
    {
        BModeOnTestProbes::SetUp();
        pictures.board = defaults.board.get();
        lumboSetDisplayCallback(0, LayoutPictures::onPicture, &pictures);
        lumboSetRawDataCallback(LayoutPictures::onRawFrame, &pictures);
        ASSERT_EQ(lumboRunImage(), 1);
        ASSERT_TRUE(waitFor(pictures.count, 3));
    }

    // Sets the depth, marking the pictures of the run it was set in from
    // the moment the setter returns; whether the setter took it.
    bool changeDepth(int millimetres)
    {
        const std::uint32_t run = defaults.board->boardThreadsStarted();
        if (lumboSetParamI("b-depth", millimetres) != 1)
            return false;
        pictures.changedInRun = run;
        return true;
    }

    std::vector<unsigned char> grey = std::vector<unsigned char>(std::size_t(kWidth) * kHeight);
    LayoutPictures pictures;
};

// Once a depth change is accepted, neither the callback nor the image
// getters see the picture of the depth before, and the getter does not make
// the change happen sooner; the new depth's pictures follow.
TEST_F(LayoutChangeTest, NoPictureOfTheDepthBeforeComesOnceTheSetterReturns)
{
    for (const int depth : {60, 40, 70}) {
        SCOPED_TRACE(depth);
        const auto start = Clock::now();
        ASSERT_TRUE(changeDepth(depth));
        const std::uint32_t run = pictures.changedInRun;
        void* buffer = grey.data();
        EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 0) << "no image of the depth as set yet";
        // The restart is due 40 ms after a change at the earliest: a getter
        // that carried it out would have restarted the board by now.
        if (Clock::now() - start < std::chrono::milliseconds(30)) {
            EXPECT_EQ(defaults.board->boardThreadsStarted(), run) << "the getter restarted imaging";
        }
        const int shown = pictures.count;
        ASSERT_TRUE(waitFor(pictures.count, shown + 12));
        EXPECT_EQ(pictures.ofOldRun, 0);
        EXPECT_GT(defaults.board->boardThreadsStarted(), run) << "the change restarted imaging by itself";
        EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 1);
    }
}

// A program polling the picture through changes hears the getter's 0 once a
// change, and no advice to start imaging.
TEST_F(LayoutChangeTest, APictureStillToComeIsSaidOnceAChange)
{
    void* buffer = grey.data();
    int zeros = 0;
    // Another line ends a run of repeats: the same line of a test before is
    // not counted with these.
    lumboSelectProbe(98);
    testing::internal::CaptureStderr();
    for (const int depth : {60, 40}) {
        ASSERT_TRUE(changeDepth(depth));
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (lumboGetBwImage(0, &buffer, 0) == 0 && Clock::now() < end) {
            ++zeros;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    lumboSelectProbe(98);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GT(zeros, 2);
    // Said for the first change, and once again (joined to it) for the second.
    const std::string line = "lumboGetBwImage: display 0 has no image of the parameters as set yet";
    const auto first = said.find(line);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
    EXPECT_NE(said.find("callback\nlumbo: ... 1 more like it\nlumbo: lumboSelectProbe", first), std::string::npos)
        << said;
    EXPECT_EQ(said.find("processed no frame yet"), std::string::npos) << said;
}

// The getter's picture is told by its frame's counter: stopped, the last
// picture told is the one copied. The counter is the calling thread's.
TEST_F(LayoutChangeTest, AGetterTellsTheCounterOfThePictureItCopied)
{
    ASSERT_EQ(lumboStopImage(), 1);
    void* buffer = grey.data();
    ASSERT_EQ(lumboGetBwImage(0, &buffer, 0), 1);
    EXPECT_GE(pictures.lastCounter, 0);
    EXPECT_EQ(lumboGetCopiedFrameCounter(), pictures.lastCounter);
    std::thread([] { EXPECT_EQ(lumboGetCopiedFrameCounter(), -1); }).join();
}

// A display's frame count is the number of its cine's newest frame, one
// less than lumboGetFrameCount gives for the display's block: a loop up to
// it processes every frame, and goes no further; an emptied cine gives -1,
// and is refused saying so.
TEST_F(LayoutChangeTest, TheDisplaysFramesAreItsCinesAndAnEmptyCineIsRefusedSayingWhy)
{
    ASSERT_EQ(lumboStopImage(), 1);
    const int newest = lumboGetDisplayFrameCount(0);
    EXPECT_GE(newest, 1);
    EXPECT_EQ(newest, lumboGetFrameCount(0) - 1);
    for (const int frame : {0, newest / 2, newest})
        EXPECT_EQ(lumboProcessCineImage(0, frame), 1) << frame;
    EXPECT_EQ(lumboProcessCineImage(0, newest + 1), 0);
    ASSERT_EQ(lumboClearCine(), 1);
    EXPECT_EQ(lumboGetDisplayFrameCount(0), -1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lumboProcessCineImage(0, -1), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("display 0's cine holds no frame"), std::string::npos) << said;
}

// The raw-data callback gets no frame of the layout before once the setter
// has returned, and the frame size it reads there is that of the frames it
// gets.
TEST_F(LayoutChangeTest, NoRawFrameOfTheDepthBeforeComesOnceTheSetterReturns)
{
    for (const int depth : {60, 40}) {
        SCOPED_TRACE(depth);
        ASSERT_TRUE(changeDepth(depth));
        const int told = pictures.rawCount;
        const int shown = pictures.count;
        ASSERT_TRUE(waitFor(pictures.count, shown + 3));
        EXPECT_EQ(pictures.rawOfOldRun, 0);
        EXPECT_GT(pictures.rawCount, told);
        pictures.frameSize = lumboGetFrameSize(0);
        const int sized = pictures.rawCount;
        ASSERT_TRUE(waitFor(pictures.rawCount, sized + 3));
        EXPECT_EQ(pictures.rawOfOtherSize, 0);
        pictures.frameSize = 0;
    }
}

// A depth taken back before imaging restarted for it: the running layout's
// pictures and raw frames come again with no restart, and a gain set
// meanwhile reaches the running board.
TEST_F(LayoutChangeTest, ADepthTakenBackShowsTheRunningLayoutAgainWithoutARestart)
{
    const int depth = lumboGetParam("b-depth");
    const std::uint32_t run = defaults.board->boardThreadsStarted();
    const auto start = Clock::now();
    ASSERT_TRUE(changeDepth(depth + 20));
    ASSERT_EQ(lumboSetParamI("Gain V Offset", 800), 1);
    defaults.board->clearTrace();
    ASSERT_EQ(lumboSetParamI("b-depth", depth), 1);
    const simulators::PciTrace trace = defaults.board->trace();
    const bool written = std::any_of(trace.begin(), trace.end(), [](const simulators::PciTraceEntry& e) {
        return e.kind == simulators::PciTraceEntry::Kind::MemoryWrite;
    });
    // A machine this slow let the change be carried out before it was taken back.
    if (Clock::now() - start > std::chrono::milliseconds(30) || defaults.board->boardThreadsStarted() != run)
        GTEST_SKIP() << "imaging restarted before the depth was taken back";
    pictures.changedInRun = 0;
    EXPECT_TRUE(written) << "the gain table loaded";
    const int shown = pictures.count;
    const int told = pictures.rawCount;
    ASSERT_TRUE(waitFor(pictures.count, shown + 5));
    ASSERT_TRUE(waitFor(pictures.rawCount, told + 5));
    EXPECT_EQ(defaults.board->boardThreadsStarted(), run) << "no restart";
    void* buffer = grey.data();
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 1);
    EXPECT_EQ(lumboGetParam("Gain V Offset"), 800);
}

// A depth change while frozen: the image getters give 0 until imaging
// shows the new depth, never the frozen picture drawn over the new layout,
// and the cine of the layout before is gone.
TEST_F(LayoutChangeTest, AFrozenDisplayHasNoImageAfterADepthChangeUntilImagingShowsIt)
{
    ASSERT_EQ(lumboStopImage(), 1);
    void* buffer = grey.data();
    ASSERT_EQ(lumboGetBwImage(0, &buffer, 0), 1) << "the frozen picture";
    ASSERT_EQ(lumboSetParamI("b-depth", 70), 1);
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 0);
    EXPECT_EQ(lumboProcessCineImage(0, -1), 0);
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 0);
    const int shown = pictures.count;
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitFor(pictures.count, shown + 1));
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 1);
}

// A freeze right after a change's first picture has that picture's frames
// to review.
TEST_F(LayoutChangeTest, TheCineHoldsTheFramesOfTheFirstPictureAfterAChange)
{
    ASSERT_TRUE(changeDepth(60));
    const int shown = pictures.count;
    ASSERT_TRUE(waitFor(pictures.count, shown + 1));
    ASSERT_EQ(lumboStopImage(), 1);
    EXPECT_EQ(pictures.ofOldRun, 0);
    const int newest = lumboGetDisplayFrameCount(0);
    ASSERT_GE(newest, 0);
    EXPECT_EQ(lumboProcessCineImage(0, newest / 2), 1);
    EXPECT_EQ(lumboGetParam("b-depth"), 60);
}

// Every export that reads, called with a change of depth pending while
// imaging is stopped: none lays the acquisition or the displays out, none
// writes to the board or starts it, and each answers for the layout made
// last; imaging started lays the change out.
TEST_F(LayoutChangeTest, NoReadingExportLaysOutAPendingChange)
{
    ASSERT_EQ(lumboStopImage(), 1);
    const int sizeBefore = lumboGetFrameSize(0);
    const double rateBefore = lumboGetFrameRate();
    int micronsX = 0;
    int micronsBefore = 0;
    ASSERT_EQ(lumboGetMicronsPerPixel(0, &micronsX, &micronsBefore), 1);
    const unsigned laidOut = lumbo::LumboState::Get().displays->Layouts();
    const std::uint32_t runs = defaults.board->boardThreadsStarted();
    defaults.board->clearTrace();
    ASSERT_EQ(lumboSetParamI("b-depth", 80), 1);

    int a = 0;
    int b = 0;
    int xs[4] = {};
    int ys[4] = {};
    LumboRect rect{};
    LumboProbeInfo probe{};
    char text[64] = {};
    const std::function<void()> reads[] = {
        [&] { EXPECT_EQ(lumboGetDisplayDimensions(0, &a, &b), 1); },
        [&] { EXPECT_EQ(lumboGetMicronsPerPixel(0, &a, &b), 1); },
        [&] { lumboGetPixelCoordinates(0, 10, 10, &a, &b, 0, 0); },
        [&] { lumboGetUltrasoundCoordinates(0, 10, 10, &a, &b, 0, 0); },
        [&] { lumboGetROI(0, xs, ys); },
        [&] { lumboGetHorizontalArcRect(0, &rect, 0, 0, 0); },
        [&] { lumboGetPrescanBDimensions(0, &a, &b); },
        [&] { lumboGetLinePosition(0); },
        [&] { lumboGetColorBox(0, xs, ys); },
        [&] { lumboGetNewColorBox(0, 10, 10, &rect, 1); },
        [&] { EXPECT_GT(lumboGetFrameRate(), 0.0); },
        [&] { lumboGetDataFrameRate(); },
        [&] { EXPECT_GT(lumboGetFrameCount(0), 0); },
        [&] { EXPECT_NE(lumboGetFrameAddress(0, 0), nullptr); },
        [&] { EXPECT_NE(lumboGetCineStart(0), nullptr); },
        [&] { lumboGetLostFrames(0); },
        [&] { lumboGetDisplayFrameCount(0); },
        [&] { lumboGetDisplayDroppedFrames(0); },
        [&] { EXPECT_EQ(lumboGetProbeInfo(&probe), 1); },
        [&] { EXPECT_EQ(lumboGetCurrentProbeID(), 1); },
        [&] { EXPECT_EQ(lumboGetProbeID(0), 1); },
        [&] { lumboGetProbeName(text, sizeof text, 1); },
        [&] { lumboIsConnected(); },
        [&] { lumboPollBnc(); },
    };
    for (const auto& read : reads)
        read();
    EXPECT_EQ(lumbo::LumboState::Get().displays->Layouts(), laidOut) << "no display laid out";
    EXPECT_EQ(defaults.board->boardThreadsStarted(), runs);
    const simulators::PciTrace trace = defaults.board->trace();
    EXPECT_TRUE(std::none_of(trace.begin(), trace.end(), [](const simulators::PciTraceEntry& e) {
        return e.kind == simulators::PciTraceEntry::Kind::MemoryWrite;
    })) << "no table loaded";
    // The layout made last, the size as set.
    EXPECT_EQ(lumboGetFrameSize(0), sizeBefore);
    EXPECT_EQ(lumboGetFrameRate(), rateBefore);
    ASSERT_EQ(lumboGetMicronsPerPixel(0, &micronsX, &a), 1);
    EXPECT_EQ(a, micronsBefore);
    ASSERT_EQ(lumboGetDisplayDimensions(0, &a, &b), 1);
    EXPECT_EQ(a, kWidth);
    EXPECT_EQ(b, kHeight);

    // Parameters set up one after the other, no slider, are laid out as
    // imaging starts.
    const int sampling = lumboGetParam("b-sampl freq");
    ASSERT_EQ(lumboCycleParam("b-sampl freq", 0, 0), 1);
    ASSERT_NE(lumboGetParam("b-sampl freq"), sampling);
    ASSERT_EQ(lumboRunImage(), 1);
    EXPECT_NE(lumboGetFrameSize(0), sizeBefore);
    EXPECT_LT(lumboGetFrameRate(), rateBefore) << "deeper lines take longer";
    ASSERT_EQ(lumboGetMicronsPerPixel(0, &micronsX, &a), 1);
    EXPECT_GT(a, micronsBefore) << "80 mm on the same rows";
}

// Imaging stopped with a change pending leaves it pending, and imaging
// started while a slider still moves starts at once with the layout made
// last: the change follows as one made while imaging, its pictures only.
TEST_F(LayoutChangeTest, StopAndStartLeaveASliderPending)
{
    const int sizeBefore = lumboGetFrameSize(0);
    const std::uint32_t runs = defaults.board->boardThreadsStarted();
    const auto start = Clock::now();
    ASSERT_TRUE(changeDepth(70));
    ASSERT_EQ(lumboStopImage(), 1);
    // Due 40 ms after the change at the earliest: one carried out by the
    // stop would have restarted the board meanwhile.
    if (Clock::now() - start < std::chrono::milliseconds(30)) {
        EXPECT_EQ(defaults.board->boardThreadsStarted(), runs) << "the stop restarted imaging first";
        EXPECT_EQ(lumboGetFrameSize(0), sizeBefore);
    }
    const auto slider = Clock::now();
    ASSERT_EQ(lumboSetParamI("b-depth", 60), 1);
    ASSERT_EQ(lumboSetParamI("b-depth", 50), 1);
    const std::uint32_t stopped = defaults.board->boardThreadsStarted();
    ASSERT_EQ(lumboRunImage(), 1);
    if (Clock::now() - slider < std::chrono::milliseconds(30)) {
        EXPECT_EQ(lumboGetFrameSize(0), sizeBefore) << "started with the layout made last";
    }
    pictures.changedInRun = stopped + 1;
    const int shown = pictures.count;
    ASSERT_TRUE(waitFor(pictures.count, shown + 3));
    EXPECT_EQ(pictures.ofOldRun, 0) << "no picture of the layout the start ran";
    EXPECT_NE(lumboGetFrameSize(0), sizeBefore);
    EXPECT_GT(defaults.board->boardThreadsStarted(), stopped + 1) << "restarted for the change";
}

} // namespace
