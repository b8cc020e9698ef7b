/*
 * Tests the live 3D sweep display together with the viewer it feeds. Frames go in through the
 * sweep fixture, and the viewer subclass records what the display hands over: frame positions,
 * volume numbers and parameter records. The viewer's mode decides the path: in mode 1 frames are
 * placed by position and the viewer shows the sweep, while in mode 0 it collects a volume and the
 * display draws the B image itself. Tests attach the viewer by pointer and detach it before they
 * end.
 */
#include "RecordingViewer.h"
#include "SweepDisplayFixture.h"

#include "Display/CDisplayLive3D.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/GuiMessagePump.h"

#include <cstring>
#include <tuple>

using namespace display_test;

namespace {

// Records the positions mode 1 gets and the record it is given.
class SweepViewer : public RecordingViewer {
public:
    int mode = 1;
    std::vector<std::tuple<int, int, bool>> placed;
    std::vector<CDisplayLive3D::ViewerRecord> records;
    CDisplayLive3D::ViewerRecord own{};

    // Calls the base first, so its own recording goes on beside the list of positions.
    void AddViewerFrameAt(const unsigned char* image, int position, int volume, bool more) override
    {
        RecordingViewer::AddViewerFrameAt(image, position, volume, more);
        placed.emplace_back(position, volume, more);
    }
    // Copies a whole ViewerRecord, so the pointer must reach that many bytes. The copy keeps each
    // record after the caller's buffer has changed.
    void SetViewerParams(const int* params) override
    {
        CDisplayLive3D::ViewerRecord r;
        std::memcpy(r.data(), params, sizeof r);
        records.push_back(r);
    }
    int GetViewerMode() override { return mode; }
    // The display reads this record and writes its own words over it, so whatever a test puts here
    // shows which words are left alone.
    const int* GetViewerParams() override { return own.data(); }
};

// Counts one exact message, with both parameters checked, and still passes it on to the base
// class.
class Live3DWindow : public CWnd {
public:
    int completed = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 2 && wParam == 1034 && lParam == 0)
            ++completed;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The offset is in bytes, not in ints. Copying avoids reading a double through an array of ints,
// which need not be aligned for it.
template <typename T>
T Word(const CDisplayLive3D::ViewerRecord& record, std::size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(record.data()) + offset, sizeof value);
    return value;
}

class Live3DDisplayTest : public SweepDisplayTest<CDisplayLive3D> {
protected:
    Live3DDisplayTest()
        : SweepDisplayTest({{"Frames/Volume", "integer"}, {"Steps/Frame", "integer"}, {"ROI Raw Offsets", "rectangle"}})
    {
    }
    void SetUp() override
    {
        SweepDisplayTest::SetUp();
        variables.setInt("Frames/Volume", 10);
        sweep->Update(false);
    }
    SweepViewer viewer;
};

} // namespace

TEST_F(Live3DDisplayTest, PlacesFramesForwardThenBackAndSendsTheInnerPositionsInMode1)
{
    sweep->Set3DViewer(&viewer);
    for (short id = 0; id < 20; ++id) {
        feed(id);
        // Ten frames go forward and ten come back: id 9 and id 10 both land on position 9, and id
        // 19 is back at 0.
        const int expected = id < 10 ? id : 19 - id;
        EXPECT_EQ(sweep->GetCurrent3DFrame(), expected) << id;
    }
    // The end positions 0 and 9 are not sent, so 16 of the 20 frames arrive. The flag is false on
    // the last inner frame of each volume: position 8 going forward, position 1 coming back.
    const std::vector<std::tuple<int, int, bool>> expected = {
        {1, 0, true}, {2, 0, true}, {3, 0, true}, {4, 0, true}, {5, 0, true}, {6, 0, true}, {7, 0, true},
        {8, 0, false}, {8, 1, true}, {7, 1, true}, {6, 1, true}, {5, 1, true}, {4, 1, true}, {3, 1, true},
        {2, 1, true}, {1, 1, false}};
    EXPECT_EQ(viewer.placed, expected);
    sweep->Set3DViewer(nullptr);
}

TEST_F(Live3DDisplayTest, TheFrameThatCompletesTheViewersVolumeTellsTheMainWindowOnce)
{
    GuiMessagePump pump;
    Live3DWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
    AfxSetMainWnd(&main);
    viewer.mode = 0;
    // Eight empty entries stand in for frames already collected, so two more fill the volume of
    // ten.
    viewer.frames.assign(8, nullptr);
    sweep->Set3DViewer(&viewer);
    feed(0);  // the ninth
    feed(1);  // the tenth completes the volume
    feed(2);  // the viewer is full
    // The condition never holds, so messages are handled for the full 100 ms. That leaves time for
    // a second notification to show up as well.
    runQtUntil([] { return false; }, 100);
    EXPECT_EQ(viewer.frames.size(), 10u);
    EXPECT_EQ(main.completed, 1);
    // The window is a local object, so it must stop being the main window before it goes.
    AfxSetMainWnd(nullptr);
    sweep->Set3DViewer(nullptr);
    main.DestroyWindow();
}

TEST_F(Live3DDisplayTest, CatchesUpAWholeVolumeWhenMoreThanOneIsPending)
{
    // Twelve frames wait before the first pass. After frame 0 eleven are left, more than one
    // volume of ten, so the display jumps from 0 to 0 + 10. Then only frame 11 is left and is
    // taken normally.
    for (short id = 0; id < 12; ++id)
        bRing->write(echoes({}).data(), id);
    ASSERT_TRUE(sweep->NeedsUpdate());
    EXPECT_EQ(sweep->m_currentFrames[0].id, 0);
    sweep->Process();
    sweep->UpdateBuffers();
    ASSERT_TRUE(sweep->NeedsUpdate());
    EXPECT_EQ(sweep->m_currentFrames[0].id, 10);
    sweep->Process();
    sweep->UpdateBuffers();
    ASSERT_TRUE(sweep->NeedsUpdate());
    EXPECT_EQ(sweep->m_currentFrames[0].id, 11);
}

TEST_F(Live3DDisplayTest, WithoutFramesPerVolumeNothingIsProcessedOrSkipped)
{
    variables.setInt("Frames/Volume", 0);
    sweep->Update(false);
    for (short id = 0; id < 3; ++id)
        bRing->write(echoes({{lines() / 2, 30}}).data(), id);
    ASSERT_TRUE(sweep->NeedsUpdate());
    // A pass without a volume size must leave this count as it is and report position -1. The next
    // frame is then 1, so nothing is skipped either.
    const int processed = sweep->m_framesSinceUpdate;
    sweep->Process();
    sweep->UpdateBuffers();
    EXPECT_EQ(sweep->m_framesSinceUpdate, processed);
    EXPECT_EQ(sweep->GetCurrent3DFrame(), -1);
    ASSERT_TRUE(sweep->NeedsUpdate());
    EXPECT_EQ(sweep->m_currentFrames[0].id, 1);
}

TEST_F(Live3DDisplayTest, WithoutAViewerItDrawsTheBImageItselfAndInMode1LeavesItToTheViewer)
{
    // Its maps made, as the display collection makes them for a new display.
    sweep->Update(true);
    feed(1);
    // Each call draws onto a new canvas and no frame is fed in between, so the results differ only
    // through the viewer and its mode.
    auto litPixels = [&] {
        Canvas canvas(kWidth, kHeight);
        sweep->Draw(&canvas.dc);
        int lit = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                lit += (canvas.dc.GetPixel(x, y) & 0xFFFFFF) != 0;
        return lit;
    };
    EXPECT_GT(litPixels(), 0) << "no viewer attached";
    sweep->Set3DViewer(&viewer);
    viewer.mode = 1;
    EXPECT_EQ(litPixels(), 0) << "the viewer shows the sweep";
    viewer.mode = 0;
    EXPECT_GT(litPixels(), 0) << "a viewer that collects volumes only";
    sweep->Set3DViewer(nullptr);
}

TEST_F(Live3DDisplayTest, WritesItsWordsOverTheViewersRecordWhenTheSweepChanges)
{
    // Fills the record with a pattern, so that a word the display does not write can be recognised
    // afterwards.
    viewer.own.fill(0x5A5A5A5A);
    sweep->Set3DViewer(&viewer);
    variables.setInt("Frames/Volume", 12);
    variables.setInt("Steps/Frame", 4);
    variables.setRect("ROI Raw Offsets", URect(3, 0, 7, 0));
    // Three variables have changed, but a single update must send a single record.
    sweep->Update(false);
    ASSERT_EQ(viewer.records.size(), 1u);
    const auto& r = viewer.records.back();
    int lines = 0, samples = 0;
    sweep->GetRawDataDimensions(lines, samples);
    int frames = 0, steps = 0;
    double angle = -1;
    sweep->Get3DParams(frames, steps, angle);
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(steps, 4);
    // Offsets are in bytes. The angle is a double that takes up bytes 40 to 47, directly before
    // the frame count at 48. The words at 88 and 92 are the left and right values of the
    // rectangle, 3 and 7.
    EXPECT_EQ(Word<std::int32_t>(r, 48), 12);
    EXPECT_EQ(Word<double>(r, 40), angle);
    EXPECT_EQ(Word<std::int32_t>(r, 56), samples);
    EXPECT_EQ(Word<std::int32_t>(r, 64), lines);
    EXPECT_EQ(Word<std::int32_t>(r, 88), 3);
    EXPECT_EQ(Word<std::int32_t>(r, 92), 7);
    // These words belong to the viewer and must come back with the pattern intact.
    for (std::size_t kept : {60u, 76u, 80u, 84u, 96u, 108u})
        EXPECT_EQ(Word<std::int32_t>(r, kept), 0x5A5A5A5A) << kept;
    sweep->Update(false);  // nothing changed: no new record
    EXPECT_EQ(viewer.records.size(), 1u);
    sweep->Set3DViewer(nullptr);
}
