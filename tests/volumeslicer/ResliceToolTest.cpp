/*
 * Drives the reslice tool through its singleton with synthetic parameters and flat grey frames,
 * and checks what reaches the store, the progress bars and the sagittal view. The fixture counts
 * slices through the processor's signal and runs the Qt event loop while it waits for the tool's
 * threads. Update comes before frames are expected to be stored, since it sizes and empties the
 * volume; AddImage then feeds frames in and CopyFrame reads them back.
 */
#include "SyntheticSweep.h"
#include "platformgui/QtTestApp.h"

#include "volumeslicer/CVolumeslicerTool.h"
#include "volumeslicer/ResliceDialog.h"
#include "volumeslicer/ResliceSagittalDisplay.h"
#include "volumeslicer/VolumeStore.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class ResliceTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASRFilter::setEnabled(false);
        tool = CVolumeslicerTool::getInstance();
        ASRFilter::setEnabled(false);
        // Counts the slices; the window, connected after, frees them.
        QObject::connect(&tool->store()->Processor(), &CVolumeProcessor::setNotifyProcessedImage,
                         [this](unsigned char*, int, int) { ++slices; });
        tool->CreateQTWindow();
    }
    // The counting lambda holds a pointer to this fixture, so the tool is destroyed here, before
    // the fixture's members go.
    void TearDown() override { CVolumeslicerTool::destroyInstance(); }

    // Parameters given and the init thread's pass done.
    void Update(const _resliceParams& p)
    {
        QProgressBar* init = tool->dialog()->form().wProgressBarInit;
        // The condition is never true, so this handles queued events for the full time limit. A
        // late 100 from an earlier pass would otherwise overwrite the 0 set next and end the wait
        // below too soon.
        runQtUntil([] { return false; }, 50);  // progress of an earlier pass
        init->setValue(0);
        tool->UpdateParams(p, prmsMapB(), prmsFilterB());
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_TRUE(runQtUntil([this] { return tool->dialog()->form().wProgressBarInit->value() == 100; }));
    }
    std::vector<std::uint8_t> Frame(std::uint8_t value) const
    {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(params.lines) * params.samples, value);
    }
    bool SlicesKeepComing()
    {
        const int before = slices;
        // Two new slices are needed, because the first may have been under way already: from 7 the
        // count has to reach 9.
        return runQtUntil([&] { return slices > before + 1; }, 10000);
    }

    CVolumeslicerTool* tool = nullptr;
    _resliceParams params = SyntheticParams();
    // Atomic because the signal is connected without a context object, so the lambda runs in
    // whichever thread emits it.
    std::atomic<int> slices{0};
};

} // namespace

TEST_F(ResliceTool, IgnoresFramesUntilItsFirstParameters)
{
    EXPECT_TRUE(tool->isAcquiring());
    int w = -1, h = -1;
    tool->GetImageSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    const auto early = Frame(90);
    EXPECT_TRUE(tool->AddImage(early.data(), params.lines, params.samples, 3));

    Update(params);
    tool->GetImageSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The early frame of 90s was accepted but must leave no trace in the volume or the count.
    EXPECT_EQ(tool->store()->CopyFrame(3), Frame(0));
    EXPECT_EQ(tool->GetNumImages(), 0);
    EXPECT_TRUE(tool->isAcquiring());
}

TEST_F(ResliceTool, EachUpdateClearsTheVolumeAndTheImageCount)
{
    Update(params);
    const auto frame = Frame(120);
    for (int i = 1; i <= 4; ++i)
        tool->AddImage(frame.data(), params.lines, params.samples, i);
    EXPECT_EQ(tool->GetNumImages(), 4);
    EXPECT_EQ(tool->store()->CopyFrame(2), frame);
    // Integer division gives 25, and the bar is awaited because it may lag behind AddImage.
    ASSERT_TRUE(runQtUntil([this] { return tool->dialog()->form().wProgressBarImage->value() == 4 * 100 / 16; }));

    // The parameters are unchanged, yet the volume and count still have to be cleared.
    Update(params);
    EXPECT_EQ(tool->GetNumImages(), 0);
    EXPECT_EQ(tool->store()->CopyFrame(2), Frame(0));
}

// Out-of-volume indices and frames of another size are counted but never
// written: the volume keeps its bytes and nothing beyond it is touched.
TEST_F(ResliceTool, CountsButDoesNotStoreFramesThatDoNotFit)
{
    Update(params);
    const auto frame = Frame(77);
    EXPECT_TRUE(tool->AddImage(frame.data(), params.lines, params.samples, params.framesPerVolume));
    EXPECT_TRUE(tool->AddImage(frame.data(), params.lines, params.samples, -1));
    const std::vector<std::uint8_t> larger(static_cast<std::size_t>(params.lines) * (params.samples + 50), 66);
    // The index is valid here, so only the size can keep this frame out.
    EXPECT_TRUE(tool->AddImage(larger.data(), params.lines, params.samples + 50, params.framesPerVolume - 1));
    EXPECT_EQ(tool->GetNumImages(), 3);
    for (int f = 0; f < params.framesPerVolume; ++f)
        EXPECT_EQ(tool->store()->CopyFrame(f), Frame(0)) << f;
    // The store reports the refusal that AddImage hides behind its true result; the last valid
    // index with the right size is still taken.
    EXPECT_FALSE(tool->store()->AddFrame(frame.data(), params.lines, params.samples, params.framesPerVolume));
    EXPECT_TRUE(tool->store()->AddFrame(frame.data(), params.lines, params.samples, params.framesPerVolume - 1));
}

TEST_F(ResliceTool, RendersIntoTheWindowUntilFrozenAndAgainWhenThawed)
{
    tool->CreateQTWindow();  // again: still one connection, each image freed once
    Update(params);
    const auto frame = Frame(150);
    for (int i = 1; i < params.framesPerVolume - 1; ++i)
        tool->AddImage(frame.data(), params.lines, params.samples, i);
    ASSERT_TRUE(SlicesKeepComing());
    ResliceSagittalDisplay* view = tool->dialog()->form().wSagittalImage;
    EXPECT_TRUE(runQtUntil([view] { return view->hasImage(); }));

    // The slice under way when the freeze came may still arrive, however long
    // it takes on a loaded machine; no other may start.
    tool->setFreezeState(true);
    const int atFreeze = slices;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // The sleep runs no event loop, but the count can still rise from the emitting thread.
    EXPECT_LE(slices, atFreeze + 1);
    EXPECT_TRUE(view->hasImage());

    tool->setFreezeState(false);
    EXPECT_TRUE(SlicesKeepComing());
    tool->CloseResliceWindow();
    EXPECT_FALSE(tool->dialog()->isVisible());
    EXPECT_FALSE(tool->isAcquiring());
}

TEST_F(ResliceTool, ClearAndDestroyEndTheThreadsWhileTheyRun)
{
    Update(params);
    ASSERT_TRUE(SlicesKeepComing());
    EXPECT_TRUE(tool->ClearResliceView());
    const int after = slices;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // No allowance for a slice under way, unlike after a freeze: the clear has to end rendering
    // before it returns.
    EXPECT_EQ(slices, after);
    // Updates back to back: each joins the last init thread before its own.
    for (int i = 0; i < 3; ++i)
        tool->UpdateParams(params, prmsMapB(), prmsFilterB());
    // The last init pass may still be running, as these updates did not wait for it.
    CVolumeslicerTool::destroyInstance();
    // Replaces the dangling pointer and shows that a new instance starts out acquiring.
    tool = CVolumeslicerTool::getInstance();
    EXPECT_TRUE(tool->isAcquiring());
}
