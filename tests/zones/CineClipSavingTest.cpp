/*
 * Saves reviewed cines to clips on background threads and compares the decoded files with the
 * frames that went in. A test fills the ring and shows the cine with bCine, opens a writer, makes
 * a store and hands both to save, after which the thread owns the store. It then pumps messages
 * until the main window has seen the start and end of the save, joins the threads, and only then
 * reads the file. SavedBDisplay turns a copied frame into one grey, so a pixel per clip frame
 * tells which cine frame was written. Two smaller tests check the frame arithmetic without a save.
 */
#include "CineEcgFixture.h"

#include "Display/DisplayFactory.h"
#include "Zones/CZoneCineStore.h"
#include "commonui/CCineStoreAVI.h"
#include "display/DisplayFixture.h"
#include "platform/ProfileStore.h"
#include "sysutil/sysutil.h"

#include "av/MediaTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using zones_test::CineBDisplay;
using zones_test::CineEcgTest;

// Reaches into a store for the frame placement of the scrolling window.
class CineStoreWalkProbe {
public:
    static void addRecord(CZoneCineStore& store, int frameCount, int first, int copied)
    {
        CZoneCineStore::DisplayRecord record;
        record.frameCount = frameCount;
        record.first = first;
        record.copied = copied;
        // The record is moved in, so later changes go through m_displays.back(), as in addCopy.
        store.m_displays.push_back(std::move(record));
    }
    // Record index with a copy of the display type the factory makes.
    static void addCopy(CZoneCineStore& store, EDisplayType type, int frameCount)
    {
        addRecord(store, frameCount, 0, 0);
        // Goes through the factory, so inside the fixture a B copy is a SavedBDisplay.
        store.m_displays.back().copy = DisplayFactory::CreateDisplayObject(type);
    }
    // The first frame and the count copied of the source into record index.
    static std::pair<int, int> copyFrames(CZoneCineStore& store, CDisplay* source, std::size_t index, int first,
                                          int last, bool together)
    {
        // A refused copy becomes a pair that no case expects.
        if (!store.CopyFrames(source, index, first, last, together))
            return {-1, -1};
        return {store.m_displays[index].first, store.m_displays[index].copied};
    }
    static int timeLineIndex(const CZoneCineStore& store, int index, int& column, int& position)
    {
        return store.DetermineFrameIndex(index, &column, &position, false);
    }
};

namespace {

constexpr int kClipImageW = 64;
constexpr int kClipImageH = 100;
constexpr int kClipScreenW = 640;
constexpr int kClipScreenH = 160;
// The cine bar's place on the screen, and all of the bar copied there.
const CRect kClipBarRect(0, 110, 600, 150);
// In the bar's own coordinates, hence from 0, and of the same 600 x 40 size as its place on the
// screen.
const CRect kClipBarRegion(0, 0, 600, 40);
// Has to equal the message the store sends; otherwise nothing is noted and the wait for a save
// runs out.
constexpr UINT kClipSaveMessage = WM_APP + 18;

// What the display copies of a save did, across threads.
struct SavedDisplayLog {
    // A save thread adds while the test thread may ask for the size, so both sides take the lock.
    std::mutex mutex;
    std::vector<int> offsets;

    void add(int offset)
    {
        std::lock_guard lock(mutex);
        offsets.push_back(offset);
    }
    std::size_t size()
    {
        std::lock_guard lock(mutex);
        return offsets.size();
    }
};

// The factory's maker is a plain function without arguments, so the log reaches the display
// through this pointer. It is null outside a test.
SavedDisplayLog* g_savedDisplayLog = nullptr;

// The B copy the factory makes while a test runs: its saved image is one
// grey, the first byte of the copied frame at the offset it is given.
class SavedBDisplay : public CDisplay {
public:
    bool ProcessCineStore(int, int offset, int, int) override
    {
        // The offset is noted before the frame is fetched, so the log counts the frames asked for,
        // including one that the writer refuses later.
        if (g_savedDisplayLog)
            g_savedDisplayLog->add(offset);
        const unsigned char* data = nullptr;
        int lineSize = 0;
        int lines = 0;
        GetPreProcessFrame(data, offset, 0, lineSize, lines);
        // Without data the image turns black instead of reading through null.
        const std::uint32_t grey = data ? data[0] : 0;
        // Repeats the byte in the three colours under a full alpha: grey 20 becomes 0xFF141414.
        std::fill(m_image.begin(), m_image.end(), 0xFF000000u | grey << 16 | grey << 8 | grey);
        return true;
    }
    // The vector keeps its size for good and is only refilled, so the pointer stays valid as long
    // as the display.
    unsigned char* GetBitmapDataPtr() override { return reinterpret_cast<unsigned char*>(m_image.data()); }

private:
    std::vector<std::uint32_t> m_image = std::vector<std::uint32_t>(std::size_t(kClipImageW) * kClipImageH, 0);
};

CDisplay* makeSavedBDisplay()
{
    return new SavedBDisplay();
}

// The main window of the saves: it notes the save messages.
class ClipMainWindow : public CWnd {
public:
    // Arguments in order of arrival: 1 when a save starts and 0 when it ends.
    std::vector<WPARAM> saves;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kClipSaveMessage)
            saves.push_back(wParam);
        // The message is passed on after being noted, so the window behaves as before.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A writer whose file refuses frames after a number of them.
class FailingClipWriter : public CCineStoreAVI {
public:
    explicit FailingClipWriter(int accepted) : m_accepted(accepted) {}

protected:
    std::int64_t WriteSample(std::int64_t position, const std::uint32_t* frame, std::size_t bytes) override
    {
        // fetch_add returns the count before this call. With 2 accepted, the calls seeing 0 and 1
        // pass, and the third and all later ones are refused.
        if (m_written.fetch_add(1) >= m_accepted)
            return -1;
        return CCineStoreAVI::WriteSample(position, frame, bytes);
    }

private:
    int m_accepted;
    std::atomic<int> m_written{0};
};

// A writer that holds its second frame until the test lets it go.
class GatedClipWriter : public CCineStoreAVI {
public:
    void waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        // The condition is checked before waiting, so it does not matter whether the writer got
        // there first. The limit of 60 seconds keeps a save that never arrives from hanging the
        // run.
        m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_held; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

protected:
    std::int64_t WriteSample(std::int64_t position, const std::uint32_t* frame, std::size_t bytes) override
    {
        // Positions count from 0: the first frame has already gone through when the writer stops
        // here.
        if (position == 1) {
            std::unique_lock lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            // The wait gives the mutex up, which is what lets waitUntilHeld and release get in
            // meanwhile.
            m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; });
        }
        return CCineStoreAVI::WriteSample(position, frame, bytes);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Both flags are read and written under m_mutex only.
    bool m_held = false;
    bool m_released = false;
};

class CineClipSavingTest : public CineEcgTest {
protected:
    void SetUp() override
    {
        CineEcgTest::SetUp();
        // Puts the profile into the scratch folder, so that settings written by a test stay out of
        // the others.
        platform::ProfileStore::setFolder(folder.path());
        // Without compression the decoded greys equal those written and can be compared exactly.
        sysutil::WriteProfileStringW(L"Settings\\Capture", L"RecordCodec", L"Uncompressed");
        KvzTString::loadStringTable(folder.write("strings.txt", "balloon.cineacquisition.header=Cine\n"
                                                                "balloon.cineresrouceslow.msg=Too slow\n"));
        g_savedDisplayLog = &saved;
        // The old maker is kept for TearDown, as the factory is shared by the whole test program.
        m_previousMaker = DisplayFactory::ReplaceMaker(DISPLAY_B, &makeSavedBDisplay);
        ASSERT_TRUE(main.CreateEx(0, nullptr, L"clips", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        // The save messages go to the main window, so this one takes the host's place during the
        // test.
        AfxSetMainWnd(&main);
        // Black throughout: the images show everywhere.
        ASSERT_TRUE(mask.CreateBitmap(1024, 768, 1, 1, nullptr));
        BITMAP info{};
        mask.GetBitmap(&info);
        // Sized by the row stride, not the pixel count: 1024 one-bit pixels are 128 bytes, times
        // 768 rows.
        const std::vector<unsigned char> black(std::size_t(info.bmWidthBytes) * info.bmHeight, 0);
        mask.SetBitmapBits(black.size(), black.data());
    }
    void TearDown() override
    {
        // Has to come first: a running save still uses the window, the log and the replaced maker
        // taken down below.
        CZoneCineStore::JoinSaveThreads();
        AfxSetMainWnd(&host);
        main.DestroyWindow();
        DisplayFactory::ReplaceMaker(DISPLAY_B, m_previousMaker);
        g_savedDisplayLog = nullptr;
        CineEcgTest::TearDown();
    }

    // A B display over a ring of frames of the given greys, and the cine
    // zone reviewing it.
    CineBDisplay* bCine(const std::vector<int>& greys)
    {
        CineBDisplay* display = addDisplay<CineBDisplay>(DISPLAY_B, "b", int(greys.size()), 30, kClipImageW);
        for (int grey : greys)
            ring.write(short(grey));
        // The block is attached once the ring is filled and before showCine, so the zone finds the
        // frames when it opens.
        display->AddCineBlock(display_test::kB, &ring.block);
        cine = showCine(0);
        return display;
    }
    std::shared_ptr<CCineStoreAVI> openWriter(const std::string& name, std::shared_ptr<CCineStoreAVI> writer = {},
                                              CCineStoreAVI::RectMap rects = {})
    {
        // A test may bring its own writer, such as a failing or a gated one; otherwise it gets a
        // plain one.
        if (!writer)
            writer = std::make_shared<CCineStoreAVI>();
        // These three places are added to the caller's, and replace them where the keys are the
        // same.
        rects[CSE_FIRST_IMAGE] = ImageRect(CRect(0, 0, kClipImageW, kClipImageH));
        rects[CSE_OVERLAY] = ImageRect(kClipBarRect);
        rects[CSE_OVERLAY_REGION1] = ImageRect(kClipBarRegion);
        // The layout holds only beside a background screen.
        CBitmap screen;
        const std::vector<std::uint32_t> black(std::size_t(kClipScreenW) * kClipScreenH, 0xFF000000u);
        EXPECT_TRUE(screen.CreateBitmap(kClipScreenW, kClipScreenH, 1, 32, black.data()));
        EXPECT_TRUE(writer->InitStorage(folder.file(name).c_str(), &screen, kClipScreenW, kClipScreenH, rects, 32));
        return writer;
    }
    // A store for the writer's clip of a B image at a frame rate.
    std::unique_ptr<CZoneCineStore> store(double rate)
    {
        auto made = std::make_unique<CZoneCineStore>();
        made->SetModeID(0);
        made->SetBFrameRate(rate);
        CCineStoreAVI::RectMap rects;
        rects[CSE_FIRST_IMAGE] = ImageRect(CRect(0, 0, kClipImageW, kClipImageH));
        rects[CSE_OVERLAY] = ImageRect(kClipBarRect);
        made->SetRectVector(rects);
        return made;
    }
    // Starts the save; the thread owns the store from then on.
    bool save(std::unique_ptr<CZoneCineStore>& made, std::shared_ptr<CCineStoreAVI> writer, int first, int last,
               const std::vector<CDisplay*>& displays)
    {
        // On failure the caller's pointer still owns the store, and destroying it there is what
        // gives its place back.
        if (!made->InitCINEStore(std::move(writer), mask, first, last, displays, cine))
            return false;
        // The thread deletes the store itself, so the pointer must let go without deleting it a
        // second time.
        made.release();
        return true;
    }
    bool waitForSaves(std::size_t messages)
    {
        // Messages arrive only while the event loop runs, so the wait has to pump it. After a
        // minute it gives up and returns false.
        return runQtUntil([&] { return main.saves.size() >= messages; }, 60000);
    }
    std::vector<QImage> savedFrames(const std::string& name)
    {
        return mediatool::decodeFrames(QString::fromStdString(folder.path().string() + "/" + name), kClipScreenW,
                                       kClipScreenH);
    }
    // The grey of rectangle 0 in every decoded frame of a clip.
    std::vector<int> savedGreys(const std::string& name)
    {
        std::vector<int> greys;
        for (const QImage& frame : savedFrames(name))
            greys.push_back(qRed(frame.pixel(kClipImageW / 2, kClipImageH / 2)));
        return greys;
    }
    // Pixels of any brightness in a box.
    static int whitePixels(const QImage& image, const CRect& box)
    {
        int lit = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                lit += qGray(image.pixel(x, y)) > 40;
        // The comparison adds 0 or 1. A grey of 40 or less counts as dark.
        return lit;
    }
    static QImage barOf(const QImage& frame)
    {
        return frame.copy(kClipBarRect.left, kClipBarRect.top, kClipBarRect.Width(), kClipBarRect.Height());
    }

    display_test::CineRing ring{16, 4, 1};
    SavedDisplayLog saved;
    ClipMainWindow main;
    CBitmap mask;

private:
    DisplayFactory::Maker m_previousMaker = nullptr;
};

// At 15 a cine frame is written twice, 12 clip frames for 6, which keeps the clip at natural
// speed. At 60 the six frames are written once each and none is dropped.
TEST_F(CineClipSavingTest, FramesAreWrittenAtTheClipRateFromTheCopiedCine)
{
    struct Case {
        double rate;
        std::vector<int> greys;
    };
    const Case cases[] = {
        {60.0, {10, 20, 30, 40, 50, 60}},
        {15.0, {10, 10, 20, 20, 30, 30, 40, 40, 50, 50, 60, 60}},
    };
    CineBDisplay* display = bCine({10, 20, 30, 40, 50, 60});
    int clip = 0;
    for (const Case& c : cases) {
        // Without this the messages of the first case would satisfy the second wait at once.
        main.saves.clear();
        const std::string name = "clip" + std::to_string(clip++) + ".avi";
        auto made = store(c.rate);
        // The newest six frames of the ring.
        const int newest = ring.block.GetNumValidFrames() - 1;
        ASSERT_TRUE(save(made, openWriter(name), newest - 5, newest, {display})) << c.rate;
        // The live cine moves on meanwhile; the save reads its own copy.
        for (int i = 0; i < 16; ++i)
            ring.write(200);
        ASSERT_TRUE(waitForSaves(2));
        // The end message does not mean that the thread is gone. The join comes before the file
        // and the store count are looked at.
        CZoneCineStore::JoinSaveThreads();
        EXPECT_EQ(main.saves, (std::vector<WPARAM>{1, 0}));
        EXPECT_EQ(savedGreys(name), c.greys) << c.rate;
        // The copied cine bar, at its place, follows the saved frame.
        const std::vector<QImage> frames = savedFrames(name);
        ASSERT_FALSE(frames.empty());
        EXPECT_NE(frames.front().pixel(300, kClipBarRect.top + 5) & 0xFFFFFFu, 0u) << "the bar is drawn";
        EXPECT_NE(barOf(frames.front()), barOf(frames.back())) << "its current frame moved";
        EXPECT_TRUE(CZoneCineStore::CanSaveCine()) << "the store deleted itself";
        // Back to the frames of the next case.
        for (int grey : {10, 20, 30, 40, 50, 60})
            ring.write(short(grey));
    }
}

TEST_F(CineClipSavingTest, ARateOfZeroWritesNoFrameButEndsTheSave)
{
    CineBDisplay* display = bCine({10, 20, 30});
    // Has to exist before the save starts, to catch the line the thread writes.
    zones_test::ZoneActionLog log;
    auto made = store(0.0);
    ASSERT_TRUE(save(made, openWriter("still.avi"), 0, 2, {display}));
    ASSERT_TRUE(waitForSaves(2));
    CZoneCineStore::JoinSaveThreads();
    const std::vector<std::wstring> lines = log.lines();
    // Start and end are still signalled, so whoever waits for the save is not left waiting.
    EXPECT_EQ(main.saves, (std::vector<WPARAM>{1, 0}));
    // Not one frame was asked of the display copy: the walk is given up before it begins.
    EXPECT_EQ(saved.size(), 0u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
        return line.find(L"Invalid increment factor of 0.000000. Cannot record cine.") != std::wstring::npos;
    }));
    EXPECT_TRUE(CZoneCineStore::CanSaveCine());
}

TEST_F(CineClipSavingTest, TwoStoresEncodeOneAfterTheOther)
{
    sysutil::WriteProfileInt(L"Settings\\Capture", L"CineMaxSaves", 2);
    CineBDisplay* display = bCine({10, 20, 30, 40});
    auto first = store(30.0);
    auto second = store(30.0);
    // A store takes its place when constructed, not when started, so two of them already reach the
    // limit of 2.
    EXPECT_FALSE(CZoneCineStore::CanSaveCine());
    ASSERT_TRUE(save(first, openWriter("first.avi"), 0, 3, {display}));
    ASSERT_TRUE(save(second, openWriter("second.avi"), 1, 2, {display}));
    ASSERT_TRUE(waitForSaves(4));
    CZoneCineStore::JoinSaveThreads();
    // The second save reports its start only after the end of the first, though both were started
    // together.
    EXPECT_EQ(main.saves, (std::vector<WPARAM>{1, 0, 1, 0})) << "never interleaved";
    const std::vector<int> all{10, 20, 30, 40};
    const std::vector<int> middle{20, 30};
    const std::vector<int> one = savedGreys("first.avi");
    const std::vector<int> other = savedGreys("second.avi");
    EXPECT_EQ(one, all);
    // The second store was given frames 1 to 2, so it proves that the ranges are kept apart as
    // well.
    EXPECT_EQ(other, middle);
    EXPECT_TRUE(CZoneCineStore::CanSaveCine()) << "the count is back to 0";
}

TEST_F(CineClipSavingTest, AWriterFailingEndsTheWalkAndTheStore)
{
    CineBDisplay* display = bCine({10, 20, 30, 40, 50, 60});
    auto made = store(30.0);
    ASSERT_TRUE(save(made, openWriter("failing.avi", std::make_shared<FailingClipWriter>(2)), 0, 5, {display}));
    ASSERT_TRUE(waitForSaves(2));
    CZoneCineStore::JoinSaveThreads();
    // A failing writer does not suppress the end message.
    EXPECT_EQ(main.saves, (std::vector<WPARAM>{1, 0}));
    // Two frames are accepted, and the third is rendered before the writer turns it down. Frames 3
    // to 5 are never asked for.
    EXPECT_EQ(saved.size(), 3u) << "the walk stops at the refused frame";
    EXPECT_TRUE(CZoneCineStore::CanSaveCine());
}

TEST_F(CineClipSavingTest, WithTheEcgShownEveryFrameCarriesTheCopysStrip)
{
    CineBDisplay* display = addDisplay<CineBDisplay>(DISPLAY_B, "b", zones_test::kCineEcgFrames, 30, kClipImageW);
    // Black frames, so that anything bright in the decoded image comes from the strip.
    for (int i = 0; i < 6; ++i)
        ring.write(0);
    display->AddCineBlock(display_test::kB, &ring.block);
    // Used in place of showCine, so that the cine zone has the ECG zone attached before the store
    // copies from it.
    ASSERT_TRUE(start(0));
    ASSERT_EQ(cine->GetEcgZonePtr(), ecg);
    const int rows = ecg->GetECGSignalRange();
    ASSERT_GT(rows, 0);
    CCineStoreAVI::RectMap strip;
    // The strip has the image's origin and width, and is as high as the signal range.
    strip[CSE_FIFTH_IMAGE] = ImageRect(CRect(0, 0, kClipImageW, rows));
    auto made = store(30.0);
    ASSERT_TRUE(save(made, openWriter("ecg.avi", nullptr, strip), 0, 5, {display}));
    ASSERT_TRUE(waitForSaves(2));
    CZoneCineStore::JoinSaveThreads();
    const std::vector<QImage> frames = savedFrames("ecg.avi");
    ASSERT_EQ(frames.size(), 6u);
    // The B image is black: what shows over it is the strip.
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_GT(whitePixels(frames[i], CRect(0, 0, kClipImageW, std::min(rows, kClipImageH))), 0) << i;
    EXPECT_NE(frames.front().copy(0, 0, kClipImageW, rows), frames.back().copy(0, 0, kClipImageW, rows))
        << "the cursor follows the saved frame";
}

TEST_F(CineClipSavingTest, TheClipHasItsNameOnlyOnceComplete)
{
    CineBDisplay* display = bCine({10, 20, 30});
    auto writer = std::make_shared<GatedClipWriter>();
    auto made = store(30.0);
    // The test keeps its own share of the writer, as it has to release it while the save is
    // running.
    ASSERT_TRUE(save(made, openWriter("whole.avi", writer), 0, 2, {display}));
    writer->waitUntilHeld();
    // One frame is written by now, and still nothing stands under the final name.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "whole.avi")) << "mid-save";
    writer->release();
    ASSERT_TRUE(waitForSaves(2));
    CZoneCineStore::JoinSaveThreads();
    // The held frame is neither lost nor doubled once the writer goes on.
    EXPECT_EQ(savedGreys("whole.avi"), (std::vector<int>{10, 20, 30}));
}

TEST_F(CineClipSavingTest, TheReviewedRangeMapsOntoTheTimeLine)
{
    bCine({10});
    // Ten time line columns to a B frame: 1000 against the 100 given to the first record below.
    CineBDisplay* timeLine = addDisplay<CineBDisplay>(DISPLAY_SPECTRUM, "s", 1000, 100, kClipImageW);
    struct Case {
        const char* what;
        int first;
        int last;
        bool together;
        std::pair<int, int> copied;
    };
    // First 10 becomes 100. Last 49 becomes 490, and both ends count: 490 - 100 + 1 = 391. Last 99
    // is the final frame and takes the rest up to 999, so 900 and not the 891 that 990 would give.
    const Case cases[] = {
        {"scaled by the frame counts", 10, 49, true, {100, 391}},
        {"ending on the last frame", 10, 99, true, {100, 900}},
        {"not running with the B image", 10, 99, false, {1, 0}},
    };
    for (const Case& c : cases) {
        CZoneCineStore made;
        // Set before the zone fills the store, and needed for the time line cases.
        made.SetHasSpectralCine(true);
        cine->CopyToDisplayCineStore(&made);
        // The order matters: record 0 gives the 100 frames to scale from, and record 1 is the time
        // line that copyFrames is asked for.
        CineStoreWalkProbe::addCopy(made, DISPLAY_B, 100);
        CineStoreWalkProbe::addCopy(made, DISPLAY_B, 1000);
        EXPECT_EQ(CineStoreWalkProbe::copyFrames(made, timeLine, 1, c.first, c.last, c.together), c.copied)
            << c.what;
    }
}

TEST_F(CineClipSavingTest, AFailedStartLeavesTheStoreToTheCaller)
{
    CineBDisplay* display = bCine({10, 20, 30});
    CineBDisplay* unknown = addDisplay<CineBDisplay>(DISPLAY_UNKNOWN, "unknown", 3, 30, kClipImageW);
    struct Case {
        const char* what;
        bool writer;
        std::vector<CDisplay*> displays;
        int last;
        bool balloon;
    };
    const Case cases[] = {
        {"no writer", false, {display}, 2, false},
        {"a type without a display kind", true, {unknown}, 2, false},
        {"frames the cine does not hold", true, {display}, 40, true},
    };
    for (const Case& c : cases) {
        zones_test::ZoneActionLog log;
        auto made = store(30.0);
        auto writer = c.writer ? openWriter(std::string(c.what) + ".avi") : nullptr;
        // Called directly and not through save, as the test is about the store staying with its
        // caller.
        EXPECT_FALSE(made->InitCINEStore(writer, mask, 0, c.last, c.displays, cine)) << c.what;
        // Destroyed here to give its place back, before CanSaveCine is asked.
        made.reset();
        const std::vector<std::wstring> lines = log.lines();
        const bool warned = std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
            // The header and the message from the string table, joined. Only the range reaching
            // past the three frames warns the user.
            return line.find(L"Cine - Too slow") != std::wstring::npos;
        });
        EXPECT_EQ(warned, c.balloon) << c.what;
        EXPECT_TRUE(CZoneCineStore::CanSaveCine()) << c.what;
    }
    // None of the failed starts got as far as announcing a save.
    EXPECT_TRUE(main.saves.empty());
}

TEST(CineStoreFrameIndexTest, TheTimeLineWindowScrollsWithTheFrame)
{
    CZoneCineStore store;
    CCineStoreAVI::RectMap rects;
    // The window is 400 columns wide over a time line of 1000, so its start can move from 0 to
    // 600.
    rects[CSE_SECOND_IMAGE] = ImageRect(CRect(0, 0, 400, 100));
    store.SetRectVector(rects);
    CineStoreWalkProbe::addRecord(store, 1000, 0, 1000);
    struct Case {
        int index;
        int column;
        int position;
    };
    // Start plus position gives the index. At 100 the window cannot move left; at 500 the frame
    // stands in its middle, 300 + 200; at 900 the start has stopped at 600 and the position runs
    // on to 300.
    for (const Case& c : {Case{100, 0, 100}, Case{500, 300, 200}, Case{900, 600, 300}}) {
        // Starting from -1 shows whether the call really filled both outputs.
        int column = -1;
        int position = -1;
        EXPECT_EQ(CineStoreWalkProbe::timeLineIndex(store, c.index, column, position), c.column) << c.index;
        EXPECT_EQ(column, c.column) << c.index;
        EXPECT_EQ(position, c.position) << c.index;
    }
}

} // namespace
