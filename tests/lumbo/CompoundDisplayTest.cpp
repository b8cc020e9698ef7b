/*
 * Feeds CDisplayBX from a small cine ring through subclasses that replace ProcessFrame, and checks
 * which frames are compounded, in what order and with what data. For those tests the path is to
 * write frames to the ring, add its block to the display, then call ProcessNext, or FetchFrames
 * and Process, or replay with ProcessCineFrame. Another group binds a table of variables with
 * Initialize, calls UpdateParams and reads the processor's parameter records back. The last test
 * images through the public calls with a slow picture callback, so that the display falls behind
 * the board.
 */
#include "LumboFixture.h"
#include "ShippedDefaults.h"
#include "WaitFor.h"

#include "imgchain/prmsRFIQ.h"
#include "lumbo/CDisplayBX.h"
#include "lumbo/RfIqFields.h"
#include "sysutil/SyntheticProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>
#include <thread>
#include <vector>

using namespace lumbo_test;
using lumbo::CDisplayBX;

namespace {

// Records the frames and angles fed to the processor; fails them on request.
class CountingBX : public CDisplayBX {
public:
    std::vector<int> angles;
    std::vector<int> ids;
    // Returned only after the frame has been recorded, so a frame that fails still shows in angles
    // and ids.
    bool result = true;

protected:
    bool ProcessFrame(const std::uint8_t*, int angle) override
    {
        angles.push_back(angle);
        // The id comes from the front of the fetched frames at the moment of the call. The batch
        // test expects 0, 1, 2 here, so each frame has to stand at m_frames[0] while it is being
        // processed.
        ids.push_back(m_frames[0].id);
        return result;
    }
};

void count(void* user, int, int)
{
    // A plain int is enough because the tests expect the calls to have been made by the time
    // ProcessNext or Process returns. The test that images on another thread counts in an atomic
    // instead.
    ++*static_cast<int*>(user);
}

// Hands back a record of its own, so one taken before UpdateParams can be compared with one taken
// after, as the zoom test does.
prmsScanConvertBxIq scanOf(const CDisplayBX& display)
{
    prmsScanConvertBxIq sc;
    display.GetProcessor().GetScParamsBxIq(sc);
    return sc;
}

prmsRFIQ rfOf(const CDisplayBX& display)
{
    prmsRFIQ rf;
    display.GetProcessor().GetRfIqParams(rf);
    return rf;
}

// Compounds with the board running far ahead: while it compounds its first
// frame, the ring is written over twice, each frame's bytes its angle.
class OverrunBX : public CDisplayBX {
public:
    // Only a reference is kept, so the ring has to outlive the display.
    explicit OverrunBX(CineRing& ring) : m_ring(ring) {}
    // The angle of each frame compounded, and its first byte once the ring
    // was written over.
    std::vector<std::pair<int, int>> seen;

protected:
    bool ProcessFrame(const std::uint8_t* frame, int angle) override
    {
        // Only the first frame sets off the writing; otherwise each compounded frame would bring
        // sixteen new ones. Ids 10 to 25 go twice round a ring of 8, and id 10, for example,
        // carries angle 1 and is filled with bytes of 1.
        if (seen.empty())
            for (short id = 10; id < 26; ++id)
                m_ring.write(std::vector<unsigned char>(m_ring.block.GetDataSize(), static_cast<unsigned char>(id % 3)),
                             id, static_cast<short>(id % 3));
        // Read after the ring was written over, so a frame still pointing into the ring would show
        // the later bytes here.
        seen.emplace_back(angle, frame[0]);
        return true;
    }

private:
    CineRing& m_ring;
};

class CompoundDisplayTest : public LumboTest {};

} // namespace

TEST_F(CompoundDisplayTest, ExtraWordIsTheAngleAndFailuresStillCallBack)
{
    CineRing ring;
    ring.write(0, 2);
    CountingBX display;
    display.AddCineBlock(&ring.block);
    int calls = 0;
    display.SetCallback(count, &calls);

    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(display.angles, std::vector<int>{2});
    EXPECT_EQ(calls, 1);

    display.result = false;
    ring.write(1, 4);
    // Fetching and processing are called apart to show where the failure comes out: the fetch
    // still finds the new frame, and it is Process that passes on the false from ProcessFrame.
    ASSERT_TRUE(display.FetchFrames());
    EXPECT_FALSE(display.Process());
    EXPECT_EQ(display.angles, (std::vector<int>{2, 4}));
    EXPECT_EQ(calls, 2);
}

// The board delivers a set of angles at once: each of them goes into the
// compound image in turn, none is stepped over.
TEST_F(CompoundDisplayTest, EveryAngleOfABatchIsProcessedInTurn)
{
    CineRing ring(12);
    for (short id = 0; id < 3; ++id)
        ring.write(id, id);
    CountingBX display;
    display.AddCineBlock(&ring.block);
    int calls = 0;
    display.SetCallback(count, &calls);

    // One call works through all three waiting frames, with a callback for each.
    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(display.ids, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(display.angles, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(calls, 3);
    // With nothing new in the ring, false means no work was done.
    EXPECT_FALSE(display.ProcessNext());

    // Two frames of a three-angle set: the display takes what is there and does not wait for the
    // set to be complete.
    ring.write(3, 0);
    ring.write(4, 1);
    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(display.ids, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(display.ProcessNext());
    EXPECT_EQ(display.GetDroppedFrameCount(), 0);
}

// A frame's data is the frame its angle word came with, whatever the board
// writes into the ring while the display compounds it.
TEST_F(CompoundDisplayTest, AFrameWrittenOverWhileCompoundedKeepsItsOwnData)
{
    CineRing ring(8, 64);
    for (short id = 0; id < 3; ++id)
        ring.write(std::vector<unsigned char>(ring.block.GetDataSize(), static_cast<unsigned char>(id)), id, id);
    OverrunBX display(ring);
    display.AddCineBlock(&ring.block);
    ASSERT_TRUE(display.ProcessNext());
    // Without a recorded frame the loop below would check nothing and pass.
    ASSERT_FALSE(display.seen.empty());
    for (const auto& [angle, data] : display.seen)
        EXPECT_EQ(data, angle);
}

TEST_F(CompoundDisplayTest, ReplayedFrameFollowsOneSetOfAngles)
{
    CineRing ring(12);
    for (short id = 0; id < 10; ++id)
        ring.write(id, static_cast<short>(id % 5));
    CountingBX display;
    display.UpdateParams();
    // No variables are bound, so this is the display's own default. The ids expected below rest on
    // it: replaying frame 8 starts at 8 - 5 = 3, which makes six frames, the first and last both
    // at angle 3.
    ASSERT_EQ(display.GetPersistenceFrames(), 5);
    display.AddCineBlock(&ring.block);
    EXPECT_TRUE(display.ProcessCineFrame(8));
    EXPECT_EQ(display.ids, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(display.angles, (std::vector<int>{3, 4, 0, 1, 2, 3}));
}

TEST_F(CompoundDisplayTest, VariablesReachTheRecords)
{
    std::vector<Variables::Declaration> declarations =
        integersOf(CDisplayBX::FilterTable(), CDisplayBX::ScanTable(), CDisplayBX::RfIqTable(),
                   lumbo::RfIqFields::SharedBTable(), lumbo::RfIqFields::GainTable(), lumbo::CDisplay::AsrTable());
    // These values are not simply copied to a field of their own but added to one another or to
    // another field, so they are declared and checked by hand: 50 - 5 = 45 for the range, 20 + 3 =
    // 23 for the reject level.
    for (const char* name : {"DynRange 1", "Dyn Range 1 Offset", "New Reject Level", "New Reject Offset",
                             "xOutputPivot Offset Level"})
        declarations.emplace_back(name, "integer");
    declarations.emplace_back("BX Compound Level", "string");
    Variables vars(declarations);
    for (const auto& table : {CDisplayBX::RfIqTable(), lumbo::RfIqFields::SharedBTable(), lumbo::RfIqFields::GainTable()})
        setAll(vars, table);
    setAll(vars, CDisplayBX::FilterTable());
    setAll(vars, CDisplayBX::ScanTable());
    setAll(vars, lumbo::CDisplay::AsrTable());
    vars.setInt("DynRange 1", 50);
    vars.setInt("Dyn Range 1 Offset", -5);
    vars.setInt("New Reject Level", 20);
    vars.setInt("New Reject Offset", 3);
    vars.setInt("xOutputPivot Offset Level", 7);
    vars.set<std::wstring>("BX Compound Level", L"Comp High");
    CDisplayBX display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    display.UpdateParams();

    prmsFilterBxIq filter;
    display.GetProcessor().GetFilterParamsBxIq(filter);
    expectFields(filter, CDisplayBX::FilterTable(), true);
    expectFields(filter, lumbo::CDisplay::AsrTable(), true);
    expectFields(scanOf(display), CDisplayBX::ScanTable(), true);
    const prmsRFIQ rf = rfOf(display);
    expectFields(rf, CDisplayBX::RfIqTable(), true);
    expectFields(rf, lumbo::RfIqFields::SharedBTable(), true);
    expectFields(rf, lumbo::RfIqFields::GainTable(), true);
    EXPECT_EQ(rf.m_logComp.m_dynRange1, 45);
    EXPECT_EQ(rf.m_logComp.m_rejectLevel, 23);
    EXPECT_EQ(rf.m_xLogComp.m_outputPivot, rf.m_logComp.m_outputPivot + 7);
    EXPECT_EQ(filter.m_compoundLevel, L"Comp High");

    // The filter record still holds the first display's values, so finding the defaults in it also
    // shows that the call overwrites what was there.
    CDisplayBX unbound;
    unbound.UpdateParams();
    unbound.GetProcessor().GetFilterParamsBxIq(filter);
    expectFields(filter, CDisplayBX::FilterTable(), false);
    expectFields(filter, lumbo::CDisplay::AsrTable(), false);
    expectFields(scanOf(unbound), CDisplayBX::ScanTable(), false);
    expectFields(rfOf(unbound), CDisplayBX::RfIqTable(), false);
    EXPECT_EQ(filter.m_compoundLevel, L"Comp Med");
}

TEST_F(CompoundDisplayTest, DepthsAndZeroDivisors)
{
    Variables vars({{"B Image Rect", "rectangle"}, {"B Sampling Freq", "integer"}, {"iqFilterTapSize", "integer"},
                    {"Blend Depth Base 1", "integer"}, {"B Focus Boundaries", "array"},
                    {"B Focus Blend Length", "integer"}, {"Bottom Freq Depth Ctr", "integer"}});
    vars.setInt("B Sampling Freq", 10000000);
    vars.setInt("iqFilterTapSize", 16);
    vars.setInt("Blend Depth Base 1", 3);
    vars.setInt("B Focus Blend Length", 2);
    vars.set("B Focus Boundaries", std::vector<int>{30, 50});
    CDisplayBX display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);

    // No image rectangle: nothing to divide by.
    display.UpdateParams();
    // A tap size of 16 and a blend base of 3 are already set, yet the figures derived from them
    // have to stay 0 until there is a rectangle.
    prmsRFIQ rf = rfOf(display);
    EXPECT_EQ(rf.m_numSamples, 0);
    EXPECT_EQ(rf.m_numRfSamples, 0);
    EXPECT_EQ(rf.m_iqTapsPerSample, 0);
    EXPECT_EQ(rf.m_blendDepthBase1, 0);
    EXPECT_EQ(scanOf(display).m_totalRfSamples, 0);

    // Set after Initialize: the display stays bound to the variables, and the next UpdateParams
    // picks the change up.
    vars.set("B Image Rect", URect(0, 10, 128, 74));
    vars.setInt("Bottom Freq Depth Ctr", 20);
    display.UpdateParams();
    rf = rfOf(display);
    // The rectangle is 74 - 10 = 64 samples deep at 10 MHz, which makes 256 at 40 MHz, four for
    // each; the 16 filter taps shared over those four give 4.
    EXPECT_EQ(rf.m_numRfSamples, 256);
    EXPECT_EQ(rf.m_iqTapsPerSample, 4);
    EXPECT_EQ(rf.m_focusBoundaries, (std::vector<int>{30, 50}));
    // The variable is in millimetres, so 20 becomes 20000 microns before it is turned into samples
    // at 40 MHz. The 10 taken off equals the rectangle's top.
    EXPECT_EQ(rf.m_bottomFreqDepth, sysutil::MicronsToUSSamples(20000, 40000000, 1540) - 10);
    EXPECT_EQ(scanOf(display).m_totalRfSamples, 256 + 2 * 4 * 2);
    EXPECT_EQ(scanOf(display).m_imageRect, URect(0, 10, 128, 74));
}

TEST_F(CompoundDisplayTest, ZoomDividesMicronsAndScalesTheOrigin)
{
    ModeVariables& modes = installModes();
    modes.set("b-depth", 40);
    modes.set("zoom user", 100);
    Variables vars({{"Zoom", "integer"}, {"B Image Rect", "rectangle"}});
    vars.set("B Image Rect", URect(0, 0, 128, 200));
    const KvzProbe probe = probeOf(0, 128, 400, 40000);
    CDisplayBX display;
    display.Initialize(DisplayInfo(), &probe, &vars.assigned);
    vars.setInt("Zoom", 100);
    ASSERT_TRUE(display.SetDimensions(320, 240));
    const prmsScanConvertBxIq plain = scanOf(display);
    // An origin of 0 would stay 0 at any zoom, and the check on its scaling would prove nothing.
    ASSERT_NE(plain.m_origin.y, 0);

    vars.setInt("Zoom", 150);
    // UpdateParams reads the new zoom, then Recalculate works out the geometry from it; the 320 by
    // 240 size is kept from SetDimensions.
    display.UpdateParams();
    display.Recalculate();
    const prmsScanConvertBxIq zoomed = scanOf(display);
    // At 150 % a pixel covers 1.5 times less tissue, while the origin, counted in pixels, moves
    // 1.5 times further out. Both are cut to whole numbers towards zero.
    EXPECT_EQ(zoomed.m_microns.y, static_cast<int>(plain.m_microns.y / 1.5));
    EXPECT_EQ(zoomed.m_origin.y, static_cast<int>(plain.m_origin.y * 1.5));
    int x = 0, y = 0;
    display.GetMicronsPerPixel(&x, &y);
    EXPECT_EQ(y, zoomed.m_microns.y);

    URect arc;
    EXPECT_TRUE(display.GetHorizontalArcRect(&arc, false, true, 0));
    const KvzProbe linear = probeOf(2, 128, 300, 0);
    CDisplayBX onLinear;
    onLinear.Initialize(DisplayInfo(), &linear, nullptr);
    EXPECT_FALSE(onLinear.GetHorizontalArcRect(&arc, false, true, 0));
    EXPECT_FALSE(display.SetDimensions(0, 240));
}

namespace {

// A compound display's callback that keeps the processing thread from the
// display for a while at each picture, so that the display falls far
// behind the board.
struct SlowPictures {
    // Atomic because the processing thread adds to it while the test waits on it.
    std::atomic<int> count{0};
    static void onPicture(void* user, int, int)
    {
        // The sleep comes before the count, so the 25 pictures waited for hold the thread for at
        // least 375 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        ++static_cast<SlowPictures*>(user)->count;
    }
};

} // namespace

// A compound display far behind the board, in a cine of a few frames: each
// frame it compounds is read whole while the board writes on over the ring
// (the thread checker sees no read outside the ring's lock), and imaging
// goes on.
TEST(CompoundDisplayBehindTheBoard, ReadsEachFrameWholeWhileTheRingIsWrittenOver)
{
    ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
    ASSERT_EQ(defaults.startSdk(0x400000), 1);
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(8), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 320, 240), 1);
    SlowPictures pictures;
    lumboSetDisplayCallback(0, SlowPictures::onPicture, &pictures);
    ASSERT_EQ(lumboRunImage(), 1);
    // An expectation, not an assertion: returning here would destroy the pictures object while
    // imaging still calls back with its address.
    EXPECT_TRUE(waitFor(pictures.count, 25));
    // Without dropped frames the board never got ahead, and the test would have passed without
    // trying what it is for.
    EXPECT_GT(lumboGetDisplayDroppedFrames(0), 0) << "the display fell behind";
    EXPECT_EQ(lumboStopImage(), 1);
    lumboShutdown();
}
