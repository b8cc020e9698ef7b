/*
 * B frames are rendered into pane 0 of a six-pane display, and laser frames from the simulated
 * controller into panes 1 to 5, chosen by their flag bits. A live frame is queued on the
 * controller's thread and rendered by the next processing pass, so the tests send first and pass
 * afterwards. In review and cine store, the display looks up the laser frame recorded for a B
 * frame and asks the controller to replay it. Buffers are filled with marker bytes beforehand, so
 * that a pane nobody wrote can be recognised.
 */
#include "OADisplayFixture.h"

#include <chrono>
#include <optional>

using namespace display_test;

namespace {

constexpr std::int64_t kMs = 1000000;

// Gives 0xRRGGBB, the layout that at() returns. The reserved byte is left out because it carries
// the alpha value.
std::uint32_t rgbOf(const RGBQUAD& entry)
{
    return static_cast<std::uint32_t>(entry.rgbRed) << 16 | entry.rgbGreen << 8 | entry.rgbBlue;
}

// Pane n lies in column n % 3 and row n / 3, so pane 4 is the middle one of the lower row.
class OAHexDisplayTest : public OADisplayTest<HexDisplay> {
protected:
    OAHexDisplayTest() : OADisplayTest(3, 2, DISPLAY_HEX_OA) {}

    void markPanes()
    {
        for (MemoryBlock& pane : oa->m_paneBuffers)
            oa->fill(pane, 0x5A);
    }
    bool untouched(const MemoryBlock& pane) const
    {
        // All four bytes of each pixel are compared, unlike at(), which masks off the top one.
        const std::vector<unsigned char> marked(oa->paneBytes(), 0x5A);
        return std::memcmp(pane.Ptr(), marked.data(), marked.size()) == 0;
    }
    bool zero(const MemoryBlock& pane) const
    {
        const std::vector<unsigned char> cleared(oa->paneBytes(), 0);
        return std::memcmp(pane.Ptr(), cleared.data(), cleared.size()) == 0;
    }
    COALinkSimulated::Frame combined(std::int64_t id) const { return laserFrame(oa->w(), oa->h(), 32, 0x0010, id); }

    // A cine record whose index 0 stands for opto-acoustic frame first and
    // index 1 for first + 1, given to the display as its own; three B frames
    // go into its ring.
    void reviewRecord(std::int64_t first)
    {
        std::int64_t now = 1000 * kMs;
        CineRing clock(8, 8, 1);
        clock.block.SetupFrames().SetLines(1).SetLineSize(8).SetLastFrameId(16000).SetFramePeriod(10 * kMs);
        OACine record{[&now] { return now; }};
        record.assignBlock(&clock.block);
        for (short id = 1; id <= 3; ++id) {
            clock.write(id);
            now += 10 * kMs;
        }
        // The B frames were written at 1000, 1010 and 1020 ms. A laser frame at 1005 ms falls
        // after the first and belongs to index 0, one at 1015 ms to index 1.
        now = 1005 * kMs;
        record.addOAFrame(first);
        now = 1015 * kMs;
        record.addOAFrame(first + 1);
        for (short id = 1; id <= 3; ++id)
            bFrame(id);
        oa->m_oaCine = record;
    }
    // Milliseconds that a call took.
    template <typename Call>
    long long timed(Call call)
    {
        // The steady clock is not moved by changes of the system time. The result is cut to whole
        // milliseconds.
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }
};

} // namespace

TEST_F(OAHexDisplayTest, EachKindOfFrameGoesToItsPaneTurnedUpsideDown)
{
    bFrame(1);
    ASSERT_NE(oa->m_bProcessor.GetImage(), nullptr);
    const int w = oa->w(), h = oa->h();
    // 16-bit frames carry 10 × y in row y, used as the index into these tables. The bottom row
    // therefore selects entry 10 × (h - 1), which the turned pane shows at its top.
    const RGBQUAD* ox = Optoacoustic::getOAColorTableOX();
    const RGBQUAD* hg = Optoacoustic::getOAColorTableHG();
    // What the pane's top row shows of the frame's bottom row, and its
    // bottom row of the frame's top row.
    const struct {
        const char* what;
        int bits;
        std::uint16_t flags;
        // Pixels added to the frame's width, to make it disagree with the size of the pane.
        int wider;
        int pane; // -1: dropped
        std::uint32_t top, bottom;
    } rows[] = {
        {"combined", 32, 0x0010, 0, 1, combinedColour(h - 1), combinedColour(0)},
        {"combined one pixel wider", 32, 0x0010, 1, -1, 0, 0},
        {"oxygenation", 16, 0x0004, 0, 3, rgbOf(ox[10 * (h - 1)]), rgbOf(ox[0])},
        {"haemoglobin", 16, 0x0008, 0, 4, rgbOf(hg[10 * (h - 1)]), rgbOf(hg[0])},
        {"grey of no wavelength", 8, 0x0001, 0, -1, 0, 0},
        {"short wavelength", 8, 0x0101, 0, 2, (h - 1) * 0x010101u, 0},
        {"long wavelength", 8, 0x0201, 0, 5, (h - 1) * 0x010101u, 0},
    };
    std::int64_t id = 100;
    for (const auto& row : rows) {
        // Marked anew for each row of the table, so that output of an earlier frame cannot pass
        // for that of the current one.
        markPanes();
        sendAndPass(laserFrame(w + row.wider, h, row.bits, row.flags, ++id));
        for (int n = 1; n < 6; ++n) {
            const MemoryBlock& pane = oa->m_paneBuffers[n];
            // A value of -1 matches no pane, so for a dropped frame all five laser panes must
            // still be marked.
            if (n != row.pane) {
                EXPECT_TRUE(untouched(pane)) << row.what << ": pane " << n;
                continue;
            }
            EXPECT_EQ(oa->at(pane, 0, 0), row.top) << row.what;
            // The last column is checked as well as the first, which would show a wrong row
            // length.
            EXPECT_EQ(oa->at(pane, w - 1, 0), row.top) << row.what;
            EXPECT_EQ(oa->at(pane, 0, h - 1), row.bottom) << row.what;
        }
    }
    // The ids run from 101 to 107, and the single-parameter and grey frames after the combined one
    // do not change the remembered id either.
    EXPECT_EQ(oa->m_lastOAFrameId.load(), 101); // the wider combined frame was not shown
}

TEST_F(OAHexDisplayTest, AlphaTablesReachTheTotalTableWithHaemoglobinAndTheRelativeOneOtherwise)
{
    send(alphaTable(0x0408, 0x33));
    // A table shorter than the full one is accepted: its 100 bytes fill entries 0 to 99 and entry
    // 100 stays 0.
    send(alphaTable(0x0400, 0x44, 100));
    pass();
    EXPECT_EQ(oa->m_oaProcessor.GetOAAlphaChannelTotal()[0], 0x33);
    EXPECT_EQ(oa->m_oaProcessor.GetOAAlphaChannelRelative()[99], 0x44);
    EXPECT_EQ(oa->m_oaProcessor.GetOAAlphaChannelRelative()[100], 0);
    // The alpha values also arrive in the shared colour tables, the total one with haemoglobin and
    // the relative one with oxygenation.
    EXPECT_EQ(Optoacoustic::getOAColorTableHG()[4095].rgbReserved, 0x33);
    EXPECT_EQ(Optoacoustic::getOAColorTableOX()[0].rgbReserved, 0x44);
}

TEST_F(OAHexDisplayTest, ALiveCombinedFrameIsRecordedSignalledAndRememberedAReplayedOneOnlyQueued)
{
    bFrame(1);
    std::vector<std::int64_t> signalled;
    auto connection = oa->ListenToLaserStatusSignal([&](oaImageInfo info) { signalled.push_back(std::int64_t{info.frameId}); });
    // The event resets itself when a wait succeeds, so each true result uses up the signal. The
    // later check after the replayed frame would see only a new one.
    ASSERT_FALSE(dataReady());

    send(combined(77));
    EXPECT_TRUE(dataReady());
    // B frame 1 is the only one in the ring, so the laser frame is recorded at index 0.
    EXPECT_EQ(oa->m_oaCine.oaFrameIDForTime(0), std::optional<std::int64_t>(77));
    EXPECT_TRUE(signalled.empty()); // rendering happens on the processing side
    ASSERT_TRUE(pass());
    EXPECT_EQ(oa->m_lastOAFrameId.load(), 77);
    EXPECT_EQ(signalled, std::vector<std::int64_t>{77});

    auto replayed = combined(78);
    // The replay id is the display's address cut to 32 bits; it marks the frame as a replay meant
    // for this display.
    replayed.replayId = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(oa));
    send(replayed);
    EXPECT_FALSE(dataReady());
    // The replayed frame waits in the queue because no pass has run since it was sent.
    EXPECT_EQ(oa->m_oaQueue.pull().size(), 1u);
}

TEST_F(OAHexDisplayTest, LengthsThatDisagreeWithTheHeaderAreDropped)
{
    bFrame(1);
    const int w = oa->w(), h = oa->h();
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
    // Sets the length in the header apart from the number of bytes sent, so that each can be wrong
    // alone. The negative case still carries all its pixels.
    const auto withLength = [&](std::int64_t length, std::size_t sent) {
        auto frame = combined(5);
        frame.length = static_cast<std::int32_t>(length);
        frame.pixels.resize(sent);
        return frame;
    };
    auto noPixels = combined(5);
    noPixels.pixels.clear();
    auto threeBytes = laserFrame(w, h, 24, 0x0010, 5);
    // One byte more than the table holds, the smallest excess that must be refused.
    auto longTable = alphaTable(0x0408, 0x77, OAProcessor::AlphaChannelSize + 1);
    auto negativeTable = alphaTable(0x0408, 0x77);
    negativeTable.length = -4096;
    const struct {
        const char* what;
        COALinkSimulated::Frame frame;
    } rows[] = {
        {"short", withLength(bytes - 4, bytes - 4)},
        {"long", withLength(bytes + 4096, bytes + 4096)},
        {"negative", withLength(-static_cast<std::int64_t>(bytes), bytes)},
        {"no pixels", noPixels},
        {"24 bits per pixel", threeBytes},
        {"alpha table longer than the table", longTable},
        {"alpha table of negative length", negativeTable},
    };
    for (const auto& row : rows) {
        markPanes();
        send(row.frame);
        // No pass has run, so an empty queue means that the frame was refused on arrival and not
        // later in rendering.
        EXPECT_TRUE(oa->m_oaQueue.pull().empty()) << row.what;
        EXPECT_TRUE(untouched(oa->m_paneBuffers[1])) << row.what;
    }
    // The id stays -1, the value for no laser frame shown yet.
    EXPECT_EQ(oa->m_lastOAFrameId.load(), -1);
    EXPECT_EQ(oa->m_oaProcessor.GetOAAlphaChannelTotal()[0], 0);
}

TEST_F(OAHexDisplayTest, ReviewAsksForAReplayOnlyWhenTheReviewedFrameIsNotTheOneShown)
{
    reviewRecord(500);
    // Pretends that frame 500 is on the screen, so reviewing index 0 needs nothing from the
    // controller.
    oa->m_lastOAFrameId = 500;
    link->setReplayFrame(combined(501));

    EXPECT_TRUE(oa->ProcessFrame(0, false, true, false));
    EXPECT_TRUE(link->replayRequests().empty());

    markPanes();
    long long ms = 0;
    ms = timed([&] { EXPECT_TRUE(oa->ProcessFrame(1, false, true, false)); });
    // Index 1 stands for frame 501, which differs from the 500 shown, and is requested exactly
    // once.
    EXPECT_EQ(link->replayRequests(), std::vector<std::uint64_t>{501});
    EXPECT_LT(ms, 900); // the frame came: no waiting out the second
    EXPECT_EQ(oa->m_lastOAFrameId.load(), 501);
    // ProcessFrame has already rendered the replayed frame when it returns; no separate pass is
    // needed.
    EXPECT_EQ(oa->at(oa->m_paneBuffers[1], 0, 0), combinedColour(oa->h() - 1));
    EXPECT_FALSE(untouched(oa->m_paneBuffers[0]));
}

TEST_F(OAHexDisplayTest, ASilentControllerIsWaitedForAboutASecondAndThePanesKeepTheirContent)
{
    reviewRecord(500);
    link->setReplayFrame(combined(501));
    // The request is still counted by the controller, but no frame comes back.
    link->setReplaySilent(true);
    markPanes();
    long long ms = 0;
    // The call succeeds without the laser frame, since the B image could be made.
    ms = timed([&] { EXPECT_TRUE(oa->ProcessFrame(1, false, true, false)); });
    EXPECT_EQ(link->callCount(COALinkSimulated::CallReplayFrame), 1);
    // The bounds leave room around one second: the lower one proves that the display waited, the
    // upper one allows for a busy machine.
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 2500);
    for (int n = 1; n < 6; ++n)
        EXPECT_TRUE(untouched(oa->m_paneBuffers[n])) << n;
    EXPECT_EQ(oa->m_lastOAFrameId.load(), -1);
}

TEST_F(OAHexDisplayTest, WithoutABImageReviewFailsAndTheCineStoreStillSucceeds)
{
    HexDisplay windowless; // no pane, so no B image
    ASSERT_EQ(windowless.m_bProcessor.GetImage(), nullptr);
    EXPECT_FALSE(windowless.ProcessFrame(0, false, true, false));
    EXPECT_TRUE(windowless.ProcessCineStore(0, 0, 1, 0));
}

TEST_F(OAHexDisplayTest, TheCineStoreStartsWithClearedStorePanesAndRendersIntoThem)
{
    reviewRecord(900);
    link->setReplayFrame(combined(900));
    markPanes();
    for (MemoryBlock& pane : oa->m_storeBuffers)
        oa->fill(pane, 0x5A);
    // The composite is marked too, so that a part left out when it is put together would show
    // 0x5A.
    std::memset(oa->m_compositeBuffer.Ptr(), 0x5A, oa->m_compositeBuffer.GetSize());

    EXPECT_TRUE(oa->ProcessCineStore(0, 0, 1, 0));
    const int w = oa->w(), h = oa->h();
    // Store buffers start at the first laser pane, so index 0 here corresponds to pane 1, the
    // combined image.
    EXPECT_EQ(oa->at(oa->m_storeBuffers[0], 0, 0), combinedColour(h - 1));
    // Only a combined frame is replayed; the other store panes must be cleared rather than keep
    // the marker.
    for (int n = 1; n < 5; ++n)
        EXPECT_TRUE(zero(oa->m_storeBuffers[n])) << n;
    EXPECT_TRUE(untouched(oa->m_paneBuffers[1])); // the live panes stay

    // The composite: B and store panes 1, 2 above store panes 3, 4, 5.
    oa->fill(oa->m_storeBuffers[4], 0x11);
    // The composite is put together in this call: the fill made just before it has to appear in
    // the last pane.
    const auto* composite = reinterpret_cast<const std::uint32_t*>(oa->GetBitmapDataPtr());
    // Pixels in one composite row, three panes wide. Row h is therefore the first row of the lower
    // panes.
    const std::size_t row = 3 * static_cast<std::size_t>(w);
    EXPECT_EQ(composite[0] & 0xFFFFFF, oa->at(oa->m_paneBuffers[0], 0, 0));
    EXPECT_EQ(composite[w] & 0xFFFFFF, combinedColour(h - 1));
    // The very last pixel, in the lower right pane. It is compared without a mask, so its top byte
    // must be copied as well.
    EXPECT_EQ(composite[(2 * h - 1) * row + 3 * w - 1], 0x11111111u);
    EXPECT_EQ(composite[h * row], 0u);
}

TEST_F(OAHexDisplayTest, RecordsAndRegionsOfA900By600WindowAreThoseOfItsPanes)
{
    variables.setRect("Display Rectangle", URect(0, 0, 900, 600));
    oa->MoveWindow(0, 0, 900, 600);
    oa->Update(true);
    ASSERT_EQ(oa->w(), 300);
    ASSERT_EQ(oa->h(), 300);
    int id = 0;
    const CDisplayData record = oa->GetData(udtBPost32, id);
    EXPECT_EQ(record.width, 300);
    EXPECT_EQ(record.height, 300);
    EXPECT_EQ(record.image, oa->m_paneBuffers[0].Ptr());
    EXPECT_EQ(oa->GetData(udtBPost, id).width, 300);

    std::vector<SRegion> regions;
    ASSERT_EQ(oa->GetRegions(regions), 6);
    // Right and bottom edges are exclusive, so neighbouring regions share a coordinate without
    // overlapping.
    const CRect expected[] = {{0, 0, 300, 300},   {300, 0, 600, 300},   {600, 0, 900, 300},
                              {0, 300, 300, 600}, {300, 300, 600, 600}, {600, 300, 900, 600}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(regions[i].pixelRect, expected[i]) << i;

    // The source mask is larger than the window on purpose: the stored mask must take the window's
    // 900 by 600, not the source's size.
    Canvas mask(1000, 700, 1);
    oa->CopyOverlayMask(oa, &mask.bitmap);
    BITMAP bitmap{};
    ASSERT_TRUE(oa->m_maskBitmap.GetBitmap(&bitmap));
    EXPECT_EQ(bitmap.bmWidth, 900);
    EXPECT_EQ(bitmap.bmHeight, 600);
}

TEST_F(OAHexDisplayTest, DrawPutsEachPaneAtItsPlace)
{
    const int w = oa->w(), h = oa->h();
    for (int n = 0; n < 6; ++n)
        oa->fill(oa->m_paneBuffers[n], static_cast<std::uint8_t>(0x10 * (n + 1)));
    Canvas canvas(3 * w, 2 * h);
    oa->Draw(&canvas.dc);
    // Sampled at the centre of each pane. The fills are grey, from 0x10 to 0x60, so the differing
    // channel order of COLORREF plays no part.
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(canvas.dc.GetPixel((n % 3) * w + w / 2, (n / 3) * h + h / 2) & 0xFFFFFF, 0x10u * (n + 1) * 0x010101u)
            << n;
}

TEST_F(OAHexDisplayTest, UnfreezingClearsTheLaserPanesAndTheRecordButNotTheBPane)
{
    send(combined(3));
    variables.setInt("Frozen State", 1);
    // The display has to see the frozen state once, because the clearing is tied to the change
    // from 1 to 0.
    oa->Update(false);
    // Marked after freezing, so that only the unfreezing can have cleared the panes.
    markPanes();
    variables.setInt("Frozen State", 0);
    oa->Update(false);
    EXPECT_TRUE(untouched(oa->m_paneBuffers[0]));
    for (int n = 1; n < 6; ++n)
        EXPECT_TRUE(zero(oa->m_paneBuffers[n])) << n;
    EXPECT_EQ(oa->m_oaCine.oaFrameIDForTime(0), std::nullopt);
}

TEST_F(OAHexDisplayTest, AnUnknownMapKeepsThePreviousMap)
{
    ASSERT_EQ(oa->m_oaColorMap.height(), 256);
    // Map 1 of the fixture is a single blue and map 2 a single green, so one entry tells which is
    // loaded.
    EXPECT_EQ(oa->m_oaColorMap.data()[0], 0x0000FFu);
    variables.setInt("OA Map", 2);
    oa->Update(false);
    EXPECT_EQ(oa->m_oaColorMap.data()[0], 0x00FF00u);
    variables.setInt("OA Map", 7);
    oa->Update(false);
    // The unknown id itself is taken over; only the colours stay those of map 2.
    EXPECT_EQ(oa->m_oaMapId, 7);
    EXPECT_EQ(oa->m_oaColorMap.data()[0], 0x00FF00u);
}

TEST_F(OAHexDisplayTest, SettingsReachTheControllerAskingForAllSixImages)
{
    variables.setInt("OA Gain", 7);
    oa->Update(false);
    const std::vector<std::uint8_t> sent = link->lastParamBytes();
    // The last field starts at byte 94 and takes four bytes, which gives 98.
    ASSERT_EQ(sent.size(), 98u);
    // Put together byte by byte, lowest first, because the field at 94 is not aligned to four
    // bytes.
    const auto int32At = [&](std::size_t at) {
        return static_cast<std::int32_t>(sent[at] | sent[at + 1] << 8 | sent[at + 2] << 16 | sent[at + 3] << 24);
    };
    EXPECT_EQ(sent[92] | sent[93] << 8, 797);
    EXPECT_EQ(int32At(52), kWidth); // the pane, not the window
    EXPECT_EQ(int32At(56), kHeight);
    EXPECT_EQ(int32At(76), 1540);
    EXPECT_EQ(int32At(88), 7);
    // The fixture sets the B depth to 45000, in micrometres, and the controller receives it
    // divided by 1000.
    EXPECT_EQ(int32At(94), 45); // millimetres
    EXPECT_EQ(oa->m_oaParams.m_layoutCode, 797);
}

TEST_F(OAHexDisplayTest, OfTwoDisplaysTheOneCreatedLastReceivesTheLiveFrames)
{
    // TearDown destroys only the fixture's own display, so this one has to be destroyed in the
    // test.
    HexDisplay* second = make();
    send(combined(9));
    EXPECT_TRUE(oa->m_oaQueue.pull().empty());
    EXPECT_EQ(second->m_oaQueue.pull().size(), 1u);
    second->DestroyWindow();
    send(combined(10)); // the live callback went with the second display
    // The first display does not get the live frames back when the second one goes.
    EXPECT_TRUE(oa->m_oaQueue.pull().empty());
}

TEST_F(OAHexDisplayTest, CopyInitTakesTheOtherDisplaysMapTablesRecordAndShownFrame)
{
    bFrame(1);
    send(alphaTable(0x0408, 0x31));
    send(alphaTable(0x0404, 0x32));
    sendAndPass(combined(41));
    ASSERT_EQ(oa->m_lastOAFrameId.load(), 41);
    ASSERT_EQ(oa->m_oaCine.oaFrameIDForTime(0), std::optional<std::int64_t>(41));
    // Made now, it takes the live frames from here on; its own settings
    // update saw none of the settings that follow.
    HexDisplay* copy = make();
    variables.setInt("OA Map", 2);
    variables.setInt("OA Gain", 9);
    // Only the source display is updated, so map 2 and gain 9 can reach the copy through CopyInit
    // alone.
    oa->Update(false);

    ASSERT_TRUE(copy->CopyInit(oa));
    EXPECT_EQ(copy->m_oaMapId, 2);
    EXPECT_EQ(copy->m_oaColorMap.data()[0], 0x00FF00u);
    EXPECT_EQ(copy->m_oaParams.m_gain, 9);
    EXPECT_EQ(copy->m_oaProcessor.GetOAAlphaChannelTotal()[0], 0x31);
    EXPECT_EQ(copy->m_oaProcessor.GetOAAlphaChannelRelative()[0], 0x32);
    EXPECT_EQ(copy->m_lastOAFrameId.load(), 41);
    EXPECT_EQ(copy->m_oaCine.oaFrameIDForTime(0), std::optional<std::int64_t>(41));
    // A copy, not a share.
    oa->m_oaProcessor.GetOAAlphaChannelTotal()[0] = 0x44;
    EXPECT_EQ(copy->m_oaProcessor.GetOAAlphaChannelTotal()[0], 0x31);

    // From a display of another family the opto-acoustic state starts over.
    CDisplayB plain;
    ASSERT_TRUE(copy->CopyInit(&plain));
    // The map id returns to 1 even though the variable still says 2, since no settings update
    // follows the copy.
    EXPECT_EQ(copy->m_oaMapId, 1);
    EXPECT_EQ(copy->m_lastOAFrameId.load(), -1);
    copy->DestroyWindow();
}

TEST_F(OAHexDisplayTest, PanesDrawnAfterTheWindowIsResizedShowTheNewBuffers)
{
    variables.setRect("Display Rectangle", URect(0, 0, 3 * kWidth / 2, 2 * kHeight / 2));
    oa->Update(true);
    const int w = oa->w(), h = oa->h();
    // The new pane is half as wide as before, so drawing with the old buffers or the old row
    // length would show.
    ASSERT_EQ(w, kWidth / 2);
    for (int n = 0; n < 6; ++n)
        oa->fill(oa->m_paneBuffers[n], static_cast<std::uint8_t>(0x20 + n));
    Canvas canvas(3 * w, 2 * h);
    oa->Draw(&canvas.dc);
    for (int n = 0; n < 6; ++n) {
        const int x = (n % 3) * w, y = (n / 3) * h;
        // The first and the last pixel of each pane are checked, which catches a wrong offset or
        // scale that a centre sample would miss.
        EXPECT_EQ(canvas.dc.GetPixel(x, y) & 0xFFFFFF, (0x20u + n) * 0x010101u) << n;
        EXPECT_EQ(canvas.dc.GetPixel(x + w - 1, y + h - 1) & 0xFFFFFF, (0x20u + n) * 0x010101u) << n;
    }
}
