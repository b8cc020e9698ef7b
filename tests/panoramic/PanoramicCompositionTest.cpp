/*
 * Runs CPanoramic from frame input to composed image. Sweep makes frames whose motions are known
 * exactly, and the fixture feeds them between StartAcquisition and EndAcquisition. Registration
 * runs on its own thread and progress is reported from another, so the fixture guards what its
 * observers record and polls with deadlines where no call waits for the result. The tests then
 * compare the final set, the counters, the balloons and the image with what the motions imply, and
 * check how the motion table file is loaded or rebuilt.
 */
#include "Panoramic/Panoramic.h"
#include "platform/MessageQueue.h"
#include "platform/ScratchFolder.h"
#include "platform/Window.h"
#include "sysutil/kvzPath.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// 9 dx × 5 dy × 5 θ tables of 32 × 40 pixels. The θ step is large enough for
// a 32-pixel-wide frame to tell the rotations apart.
constexpr int kPanoramicCompositionTestSmall[CPanoTable::ParamCount] = {2, 1, 30, 32, 40, 4, 1, 2, 1, 60, 30};
// Must match the ROI size in the parameters above, because Sweep indexes its frame with entries of
// a table built from them.
constexpr int kWidth = 32;
constexpr int kHeight = 40;

struct Motion {
    int dx, dy, dTheta;
};

// Frames of a synthetic sweep: each one is the previous one seen through a
// known grid motion of the table, with fresh speckle where nothing maps.
class Sweep {
public:
    Sweep() : m_frame(kWidth * kHeight)
    {
        // EXPECT rather than ASSERT, here and in Next: ASSERT returns without a value, which
        // neither a constructor nor a function with a result allows.
        EXPECT_TRUE(m_table.CreateTable(kPanoramicCompositionTestSmall));
        for (auto& pixel : m_frame)
            pixel = Speckle();
    }
    const std::vector<uint8_t>& Frame() const { return m_frame; }
    // Advances the sweep by one motion. The returned reference is to the sweep's own frame, whose
    // contents the next call replaces.
    const std::vector<uint8_t>& Next(Motion motion)
    {
        const uint16_t* table = nullptr;
        EXPECT_TRUE(m_table.GetTableAddress(motion.dx, motion.dy, motion.dTheta, &table));
        std::vector<uint8_t> next(m_frame.size());
        // Pixel k of the new frame shows what pixel table[k] of the old one held, the same
        // direction in which a matcher reads the table. The right candidate therefore costs
        // exactly 0.
        for (std::size_t k = 0; k < next.size(); ++k)
            next[k] = table[k] == CPanoTable::kOutside ? Speckle() : m_frame[table[k]];
        // Swapped only when all pixels are done, since the loop still reads the old frame.
        m_frame.swap(next);
        return m_frame;
    }

private:
    // Gives 1 to 255, never 0, so a 0 in the composed image can be told from frame content. The
    // anchor test finds the image's edges this way.
    uint8_t Speckle() { return uint8_t(1 + m_random() % 255); }

    CPanoTable m_table;
    // A fixed seed: each run sees the same speckle, so a failure can be repeated.
    std::mt19937 m_random{42};
    std::vector<uint8_t> m_frame;
};

class PanoramicComposition : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Init, which looks for the table file in this folder. The setting is shared by
        // the whole process, so TearDown clears it.
        kvzPath::setPath(kvzPath::Panoramic, m_folder.file("settings/Panoramic") + L"/");
        // The scratch folder holds no table yet, so Init builds one from these parameters; they
        // have to be in place first.
        m_pano.SetRebuildParams(kPanoramicCompositionTestSmall);
        m_pano.SetBalloonObserver([this](const char* key) {
            // Observers may be called from another thread while the test reads the list, hence the
            // lock here and in Balloons().
            std::lock_guard guard(m_lock);
            m_balloons.emplace_back(key);
        });
        m_pano.SetProgressObserver([this](const ProgressState& state) {
            std::lock_guard guard(m_lock);
            m_progress = state;
        });
        ASSERT_TRUE(m_pano.Init());
        m_pano.SetImageDims(kWidth, kHeight);
        m_pano.SetROI(0, kHeight);
    }
    void TearDown() override
    {
        // The observers use m_lock, m_balloons and m_progress, which are declared after m_pano and
        // so destroyed before it. Closing here happens while they still exist.
        m_pano.Close();
        kvzPath::setPath(kvzPath::Panoramic, L"");
    }

    std::vector<std::string> Balloons()
    {
        std::lock_guard guard(m_lock);
        // Returns a copy made under the lock, so the caller can compare it without holding the
        // lock.
        return m_balloons;
    }
    // The progress thread handles its messages on its own time.
    bool ProgressHidden()
    {
        const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
        for (;;) {
            {
                // The lock ends with this block, before the sleep; held any longer, it would keep
                // out the observer whose update is awaited.
                std::lock_guard guard(m_lock);
                if (!m_progress.shown)
                    return true;
            }
            // Tested after the state, so the state is looked at once even if the deadline has
            // already passed.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Feeds the first frame and then one frame per motion.
    void Feed(Sweep& sweep, const std::vector<Motion>& motions)
    {
        // A failed ASSERT here leaves Feed but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(m_pano.AddImage(sweep.Frame().data()));
        for (const Motion& m : motions)
            ASSERT_TRUE(m_pano.AddImage(sweep.Next(m).data()));
    }
    std::vector<Motion> Repeat(Motion motion, int n) { return std::vector<Motion>(std::size_t(n), motion); }

    ScratchFolder m_folder;
    CPanoramic m_pano;
    std::mutex m_lock;
    std::vector<std::string> m_balloons;
    ProgressState m_progress;
};

TEST_F(PanoramicComposition, RegistersKnownMotionsAndComposes)
{
    // Every step stays within the search range of the one before.
    const std::vector<Motion> motions = {{1, 0, 30}, {2, 0, 30}, {2, 1, 0}, {1, 0, -30}, {3, -1, -30},
                                         {2, 0, 0},  {1, 1, 30}, {2, 0, 0}};
    Sweep sweep;
    ASSERT_TRUE(m_pano.StartAcquisition(120, 130));
    Feed(sweep, motions);
    // The counts and the image are read right after this call, so it has to return with all frames
    // registered and the image composed.
    ASSERT_TRUE(m_pano.EndAcquisition(false));

    EXPECT_EQ(m_pano.GetProcessedCount(), int(motions.size()) + 1);
    EXPECT_EQ(m_pano.GetUnmatchedCount(), 0);
    // One entry fewer than frames, because the first frame has nothing to be registered against.
    // ASSERT keeps the loop from asking for entries that do not exist.
    ASSERT_EQ(m_pano.GetFinalSetCount(), int(motions.size()));
    for (int i = 0; i < int(motions.size()); ++i) {
        const FinalSetEntry* entry = m_pano.GetFinalSetEntry(i);
        EXPECT_EQ(entry->dx, motions[i].dx) << i;
        EXPECT_EQ(entry->dy, motions[i].dy) << i;
        EXPECT_EQ(entry->dTheta, motions[i].dTheta) << i;
        EXPECT_EQ(entry->cost, 0.0) << i;
        // Entry i holds the motion from frame i to frame i + 1 and names the later one.
        EXPECT_EQ(entry->slot, i + 1);
    }
    int w = 0, h = 0;
    ASSERT_TRUE(m_pano.HasImageToView());
    const uint8_t* image = m_pano.GetLatestImage(&w, &h);
    ASSERT_NE(image, nullptr);
    // The dx values add up to 14, so the frames alone span 32 + 14 = 46 columns; a width above 47
    // means the image has a margin as well.
    EXPECT_GT(w, kWidth + 15); // the sweep moved 14 columns
    EXPECT_GE(h, kHeight);
    EXPECT_TRUE(std::any_of(image, image + w * h, [](uint8_t v) { return v != 0; }));
    EXPECT_TRUE(ProgressHidden());
    EXPECT_TRUE(Balloons().empty());
}

TEST_F(PanoramicComposition, MotionsOnTheTableLimitCountAsUnmatchedAndEndRegistration)
{
    Sweep sweep;
    ASSERT_TRUE(m_pano.StartAcquisition(100, 100));
    // 31 frames, more than the registration will use. Those arriving after it has ended must still
    // be accepted, as Feed asserts each one.
    Feed(sweep, Repeat({4, 0, 0}, 30)); // +4 is the table's largest dx
    // The registration ends on its own after the 21st unmatched frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_pano.IsProcessThreadStillActive() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Exact counts: the first frame plus 21 unmatched ones make 22 processed, and the last 9 are
    // left alone.
    EXPECT_EQ(m_pano.GetUnmatchedCount(), 21);
    EXPECT_EQ(m_pano.GetProcessedCount(), 22);
    EXPECT_EQ(m_pano.GetFinalSetEntry(0)->dx, 4);
    EXPECT_TRUE(m_pano.HasImageToView()); // composed all the same
    EXPECT_TRUE(m_pano.EndAcquisition(false));
}

TEST_F(PanoramicComposition, TooFewOrStillFramesComposeNothing)
{
    Sweep sweep;
    ASSERT_TRUE(m_pano.StartAcquisition(100, 100));
    // Four frames in all, too few for the registration thread to start. Ending still succeeds, but
    // a balloon tells the user why there is no image.
    Feed(sweep, Repeat({1, 0, 0}, 3));
    EXPECT_FALSE(m_pano.IsProcessThreadStillActive());
    EXPECT_TRUE(m_pano.EndAcquisition(false));
    EXPECT_EQ(m_pano.GetProcessedCount(), 0);
    EXPECT_FALSE(m_pano.HasImageToView());
    EXPECT_EQ(Balloons(), std::vector<std::string>{"balloon.notenoughpanoramicimages.msg"});

    // A probe held still: every frame registers to (0, 0, 0).
    ASSERT_TRUE(m_pano.StartAcquisition(100, 100));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(m_pano.AddImage(sweep.Frame().data()));
    EXPECT_TRUE(m_pano.EndAcquisition(false));
    EXPECT_EQ(m_pano.GetProcessedCount(), 8);
    // Registered frames without motion add no entry, and without entries nothing is composed.
    EXPECT_EQ(m_pano.GetFinalSetCount(), 0);
    EXPECT_FALSE(m_pano.HasImageToView());
    EXPECT_TRUE(ProgressHidden());
    EXPECT_FALSE(m_pano.EndAcquisition(false)); // no longer acquiring
}

TEST_F(PanoramicComposition, TheSixHundredthFrameIsRefused)
{
    Sweep sweep;
    ASSERT_TRUE(m_pano.StartAcquisition(100, 100));
    // Counting from 1 adds kMaxFrames - 1 frames, the largest number accepted.
    for (int i = 1; i < CPanoramic::kMaxFrames; ++i)
        ASSERT_TRUE(m_pano.AddImage(sweep.Frame().data())) << i;
    EXPECT_FALSE(m_pano.AddImage(sweep.Frame().data()));
    // Asked twice, to show that a refusal neither frees a place nor moves the published count.
    EXPECT_FALSE(m_pano.AddImage(sweep.Frame().data()));
    EXPECT_EQ(m_pano.GetPublishedCount(), CPanoramic::kMaxFrames - 1);
    EXPECT_TRUE(m_pano.EndAcquisition(false));
    EXPECT_EQ(m_pano.GetProcessedCount(), CPanoramic::kMaxFrames - 1);
}

TEST_F(PanoramicComposition, APauseEndsRegistrationAndComposesWhileAcquiring)
{
    Sweep sweep;
    ASSERT_TRUE(m_pano.StartAcquisition(100, 100));
    Feed(sweep, Repeat({2, 0, 0}, 6));
    // No frame comes: once the wait for the next one is over, the thread
    // ends and composes, however slowly a loaded machine gets there.
    std::this_thread::sleep_for(std::chrono::milliseconds(CPanoramic::kFrameWaitMilliseconds));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits for both the end of the thread and the image; either alone could be seen a moment
    // before the other.
    while ((m_pano.IsProcessThreadStillActive() || !m_pano.HasImageToView()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Only the registration has ended. The acquisition stays open until EndAcquisition, which
    // still succeeds.
    EXPECT_TRUE(m_pano.IsAcquiring());
    EXPECT_FALSE(m_pano.IsProcessThreadStillActive());
    EXPECT_TRUE(m_pano.HasImageToView());
    EXPECT_TRUE(m_pano.EndAcquisition(false));
}

TEST_F(PanoramicComposition, TheAnchorSitsOnTheSideTheSweepStartedFrom)
{
    for (const int dx : {2, -2}) {
        Sweep sweep;
        ASSERT_TRUE(m_pano.StartAcquisition(100, 100));
        Feed(sweep, Repeat({dx, 0, 0}, 8));
        ASSERT_TRUE(m_pano.EndAcquisition(false));
        int w = 0, h = 0;
        const uint8_t* image = m_pano.GetLatestImage(&w, &h);
        ASSERT_NE(image, nullptr);
        // Start values for an image without content: first = w and last = -1 both fall outside the
        // bounds tested below.
        int first = w, last = -1;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (image[y * w + x]) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        // The anchor's box starts 5 columns in: at the left for a sweep to
        // the right, at W - 32 - 5 for a sweep to the left.
        if (dx > 0) {
            EXPECT_GE(first, 5) << dx;
            EXPECT_LE(first, 5 + 2 + 3) << dx;
        } else {
            // The anchor's box covers columns W - 37 to W - 37 + 31 = W - 6, so nothing may lie to
            // the right of that. The lower bound allows 5 columns of slack, as on the left side.
            EXPECT_LE(last, w - 6) << dx;
            EXPECT_GE(last, w - 6 - 2 - 3) << dx;
        }
    }
}

TEST_F(PanoramicComposition, RoiStaysWhileAcquiringAndFitsTheTable)
{
    m_pano.SetImageDims(40, 100);
    m_pano.SetROI(10, 90);
    const CRect before = m_pano.GetROI();
    // The ROI takes the table's width of 32, centred in 40 columns: (40 - 32) / 2 = 4 to 36. The
    // rows are kept as set.
    EXPECT_EQ(before, CRect(4, 10, 36, 90));
    ASSERT_TRUE(m_pano.StartAcquisition(100, 100));
    // Both calls are ignored during an acquisition, since frames already taken were cut with the
    // old ROI.
    m_pano.SetROI(0, 50);
    m_pano.SetImageDims(64, 64);
    EXPECT_EQ(m_pano.GetROI(), before);

    // The 80-row ROI is taller than the table: only its first 40 rows are kept.
    std::vector<uint8_t> frame(40 * 100);
    for (std::size_t k = 0; k < frame.size(); ++k)
        frame[k] = uint8_t(k / 40);
    EXPECT_TRUE(m_pano.AddImage(frame.data()));
    EXPECT_TRUE(m_pano.EndAcquisition(true));

    // A frame narrower than the table's ROI is refused.
    m_pano.SetImageDims(20, 100);
    ASSERT_TRUE(m_pano.StartAcquisition(100, 100));
    EXPECT_FALSE(m_pano.AddImage(frame.data()));
    EXPECT_FALSE(m_pano.AddImage(nullptr));
    EXPECT_TRUE(m_pano.EndAcquisition(true));
}

TEST_F(PanoramicComposition, StoresTheImageAndPostsTheResult)
{
    bool result = false;
    HWND window = platform::createWindow([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        // Latched, so a later message of another kind does not clear it.
        result = result || message == CPanoramic::kResultMessage;
        return 0;
    });
    m_pano.SetResultWnd(window);
    // Nothing has been composed yet, so there is nothing to store.
    EXPECT_FALSE(m_pano.StoreLatestImage(m_folder.file("none.pano")));

    Sweep sweep;
    ASSERT_TRUE(m_pano.StartAcquisition(120, 130));
    Feed(sweep, Repeat({2, 0, 0}, 6));
    ASSERT_TRUE(m_pano.EndAcquisition(false));
    MSG msg;
    // The result is posted, not sent: it reaches the window procedure only when the queue is
    // pumped, and that must happen before the window is destroyed.
    while (platform::peekMessage(msg))
        platform::dispatchMessage(msg);
    EXPECT_TRUE(result);
    platform::destroyWindow(window);

    const std::wstring path = m_folder.file("latest.pano");
    ASSERT_TRUE(m_pano.StoreLatestImage(path));
    int w = 0, h = 0;
    const uint8_t* image = m_pano.GetLatestImage(&w, &h);
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Four int32 values (width, height and the two numbers given to StartAcquisition), then one
    // byte per pixel. ASSERT keeps the memcmp below within the bytes read.
    ASSERT_EQ(bytes.size(), 16u + std::size_t(w) * h);
    int32_t header[4];
    std::memcpy(header, bytes.data(), 16);
    EXPECT_EQ(header[0], w);
    EXPECT_EQ(header[1], h);
    EXPECT_EQ(header[2], 120);
    EXPECT_EQ(header[3], 130);
    EXPECT_EQ(std::memcmp(bytes.data() + 16, image, std::size_t(w) * h), 0);
    EXPECT_FALSE(m_pano.StoreLatestImage(m_folder.file("missing/folder/x.pano")));
}

TEST_F(PanoramicComposition, AMissingOrDamagedTableIsRebuiltAndSaved)
{
    const std::filesystem::path file = kvzPath::getPath(kvzPath::Panoramic, CPanoramic::kTableFile);
    // 44 + 225 tables * 1280 pixels * 2 bytes = 576044.
    const auto expected = 44u + 9u * 5u * 5u * kWidth * kHeight * 2u;
    // SetUp built it into folders that did not exist.
    ASSERT_EQ(std::filesystem::file_size(file), expected);
    // Cuts into the last table but leaves the header whole, so the file has to be rejected for its
    // length. Init then rebuilds it and restores the full size.
    std::filesystem::resize_file(file, expected - 100);
    ASSERT_TRUE(m_pano.Init());
    EXPECT_EQ(std::filesystem::file_size(file), expected);
    // A table that loads is not rebuilt: other rebuild parameters change nothing.
    const int other[CPanoTable::ParamCount] = {1, 1, 1, 8, 6, 2, 1, 1, 1, 20, 10};
    m_pano.SetRebuildParams(other);
    ASSERT_TRUE(m_pano.Init());
    EXPECT_EQ(std::filesystem::file_size(file), expected);

    // A table that can be neither loaded nor saved fails Init.
    std::filesystem::remove(file);
    // A folder under the file's name can be neither read nor written as a file, so loading and
    // saving both fail.
    std::filesystem::create_directory(file);
    EXPECT_FALSE(m_pano.Init());
    EXPECT_FALSE(m_pano.IsInitialized());
    EXPECT_EQ(Balloons().back(), "balloon.failedpanoramicbuffers.msg");
}

} // namespace
