/*
 * Tests the player in two layers: its static pacing functions against tables of numbers, then
 * whole players on short generated clips. Signals arrive on the player's own threads, so Receiver
 * records them under a mutex and wakes the test, which waits for a condition instead of sleeping
 * for a guessed time. The usual order is open, wait for state 1, play, wait for images or
 * positions, then close(true). DebugLines collects log lines, which show when tasks end and when a
 * seek really runs.
 */
#include "av/Clips.h"
#include "av/Player.h"
#include "Eventually.h"

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using kvz::av::DecodedFrame;
using kvz::av::Decoder;
using kvz::av::Player;

TEST(PlayerPacing, WaitFollowsTheFullestQueue)
{
    struct Case
    {
        int frames, chunks;
        bool audio;
        int wait;
    };
    // With audio, both queues must reach a level before the wait grows, so the less filled one
    // decides: 50 frames wait 5 without audio, but only 1 beside 149 chunks. Likewise 500 frames
    // wait 120 with 1000 chunks and 70 with 999. Without audio the chunk count is ignored. Several
    // rows sit just below and on a step, such as 49 and 50 frames.
    const Case cases[] = {
        {49, 5000, true, 1},   {49, 0, false, 1},     {50, 0, false, 5},      {50, 149, true, 1},
        {150, 150, true, 5},   {150, 300, true, 15},  {499, 5000, true, 70},  {500, 999, true, 70},
        {500, 1000, true, 120}, {500, 0, false, 120}, {1000, 999, true, 70},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Player::pacingWait(c.frames, c.chunks, c.audio), c.wait)
            << c.frames << " frames " << c.chunks << " chunks audio " << c.audio;
}

TEST(PlayerPacing, AvAdjustStepsTowardsTenAndStaysWithinTen)
{
    struct Case
    {
        double adjust, diff, next;
    };
    // A difference above 10 lowers the adjustment by one and one below 10 raises it, within -10 to
    // 10. At exactly 10 it moves one step towards zero: 3 becomes 2, -3 becomes -2, and 0 stays.
    const Case cases[] = {{0, 11, -1}, {-10, 500, -10}, {0, 9, 1}, {10, -500, 10},
                          {3, 10, 2},  {-3, 10, -2},    {0, 10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Player::avAdjustStep(c.adjust, c.diff), c.next) << c.adjust << " " << c.diff;
    double adjust = 0;
    // Fifty steps down would reach -50 without the limit.
    for (int i = 0; i < 50; ++i)
        adjust = Player::avAdjustStep(adjust, 1000);
    EXPECT_EQ(adjust, -10);
    // The adjustment is added to the wait, and the sum never goes below zero: 5 - 10 gives 0, 40 -
    // 3 gives 37.
    EXPECT_EQ(Player::frameWait(5, -10), 0);
    EXPECT_EQ(Player::frameWait(40, -3), 37);
}

TEST(PlayerPacing, DropsAtMostOneLateFrameWhenAnotherFollows)
{
    struct Case
    {
        int queued;
        bool audio;
        double audioAhead;
        int left;
    };
    // A frame is dropped only with audio, with more than one frame queued and with the sound far
    // enough ahead: 250 is enough, 100 is not. Three queued frames leave two, so one call drops no
    // more than one even when more are waiting.
    for (const Case& c : {Case{2, true, 250, 1}, Case{3, true, 250, 2}, Case{1, true, 250, 1}, Case{2, false, 250, 2},
                          Case{2, true, 100, 2}}) {
        Decoder decoder;
        for (int i = 0; i < c.queued; ++i)
            decoder.m_frames.append(new DecodedFrame{new QImage(4, 4, QImage::Format_RGB32), 40, 40, 0, 0, 40.0 * i});
        // The caller holds the video mutex over the call and for as long as it uses the returned
        // pointer, since the frame stays in the queue.
        std::lock_guard lock(decoder.m_videoMutex);
        const DecodedFrame* front = Player::frontFrameInStep(decoder, c.audioAhead, c.audio);
        EXPECT_EQ(decoder.m_frames.size(), c.left) << c.queued << " " << c.audio << " " << c.audioAhead;
        EXPECT_EQ(front, decoder.m_frames.front());
    }
}

namespace {

// What a player's owner sees: its states, positions and images, from any thread.
class Receiver
{
public:
    // These lambdas have no context object, so Qt runs them directly in the thread that emits the
    // signal. That is why each change goes through record.
    explicit Receiver(Player& player)
    {
        m_connections[0] = QObject::connect(&player, &Player::stateUpdate,
                                            [this](int state) { record([&] { m_states.push_back(state); }); });
        m_connections[1] = QObject::connect(&player, &Player::posUpdate,
                                            [this](double pos) { record([&] { m_positions.push_back(pos); }); });
        // The slot owns the image it receives: it notes the size first and then deletes it.
        m_connections[2] = QObject::connect(&player, &Player::setImage, [this](QImage* image) {
            record([&] { m_images.push_back(image->size()); });
            delete image;
        });
        // Returning the full size tells the player that all the sound was taken.
        player.setWriteAudioFn([this](QByteArray pcm) {
            record([&] { m_pcmBytes += pcm.size(); });
            return static_cast<qint64>(pcm.size());
        });
    }
    // The player may outlive the receiver in a test; its last signals then go nowhere.
    ~Receiver()
    {
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
    }
    // The connected lambdas hold this object's address, so a copy would not receive anything.
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // The predicate runs with m_mutex held and must read the fields directly. Calling states(),
    // images() or another accessor from it would lock the same mutex twice and hang. The result is
    // false if the time runs out first.
    template<class Predicate> bool waitFor(Predicate predicate, int ms = kvztest::kPatienceMs)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return predicate(*this); });
    }
    std::vector<int> states() const { std::lock_guard lock(m_mutex); return m_states; }
    std::vector<double> positions() const { std::lock_guard lock(m_mutex); return m_positions; }
    size_t images() const { std::lock_guard lock(m_mutex); return m_images.size(); }
    qint64 pcmBytes() const { std::lock_guard lock(m_mutex); return m_pcmBytes; }

    // Public for the predicates, which read them under the lock of waitFor. The accessors above
    // return copies instead, for use while the player is still running.
    std::vector<int> m_states;
    std::vector<double> m_positions;
    std::vector<QSize> m_images;
    qint64 m_pcmBytes = 0;

private:
    template<class Change> void record(Change change)
    {
        {
            // The lock ends before the notification, so a woken waiter can take the mutex at once.
            std::lock_guard lock(m_mutex);
            change();
        }
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QMetaObject::Connection m_connections[3];
};

// Takes no lock itself, so that it can be called from a waitFor predicate.
bool hasState(const Receiver& r, int state)
{
    return std::find(r.m_states.begin(), r.m_states.end(), state) != r.m_states.end();
}

// The channel count is part of the name, so clips with different sound do not overwrite each other
// in one folder. In MJPEG each picture stands alone, so a seek can land on any of them.
QString pictures(const ScratchFolder& folder, double seconds = 2, int channels = 0)
{
    return clips::make(folder, QStringLiteral("play%1.mkv").arg(channels), "25", seconds, {"-c:v", "mjpeg"}, channels);
}

} // namespace

TEST(Player, OpensPausedAndTogglesBetweenPlayingAndPaused)
{
    ScratchFolder folder;
    const QString file = pictures(folder);
    clips::DebugLines debug;
    Player player;
    Receiver receiver(player);
    player.open(file);
    ASSERT_TRUE(receiver.waitFor([](const Receiver& r) { return hasState(r, 1); }));
    // The duration is in microseconds, while positions and seek targets are in milliseconds.
    EXPECT_EQ(player.duration(), 2000000);
    EXPECT_EQ(player.videoInfoText(), "FPS: 25\n");
    EXPECT_EQ(player.sampleRateAudio(), 0);
    // This predicate is never true, so the call just waits 150 ms, time enough for a wrongly shown
    // image to arrive.
    EXPECT_TRUE(receiver.waitFor([](const Receiver&) { return false; }, 150) == false);
    EXPECT_EQ(receiver.images(), 0u); // paused: nothing shown yet

    player.togglePlay();
    ASSERT_TRUE(receiver.waitFor([](const Receiver& r) { return r.m_images.size() >= 3; }));
    EXPECT_EQ(receiver.m_images.front(), QSize(64, 48));
    // Repeating the current state must not signal again: this call and play(false) below add
    // nothing to the list of states.
    player.play(true); // already playing
    player.togglePlay();
    player.play(false); // already paused
    // The first open closes the player that was never paused: 4 comes first.
    EXPECT_EQ(receiver.states(), (std::vector<int>{4, 1, 3, 4}));
    const size_t shown = receiver.images();
    QThread::msleep(150);
    EXPECT_LE(receiver.images(), shown + 1); // at most the frame in flight

    // Without audio the audio task ends at once and the frames set the position.
    EXPECT_TRUE(debug.contains("No audio stream found"));
    EXPECT_TRUE(debug.contains("Using audio stream # -1"));
    EXPECT_TRUE(debug.contains("audioThread exit"));
    const auto positions = receiver.positions();
    // At 25 frames per second, positions are 40 ms apart.
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_NEAR(positions[i] - positions[i - 1], 40, 0.01);

    player.togglePlay();
    ASSERT_TRUE(receiver.waitFor([&](const Receiver& r) { return r.m_images.size() > shown + 2; }));
    player.close(true);
    // close returns once every task has ended: the exit lines are all there.
    EXPECT_TRUE(debug.contains("audioThread exit"));
    EXPECT_TRUE(debug.contains("videoThread exit"));
    EXPECT_TRUE(debug.contains("decodeThread exit"));
    // The last toggle adds the 3, and close adds 4, 4 and 2.
    EXPECT_EQ(receiver.states(), (std::vector<int>{4, 1, 3, 4, 3, 4, 4, 2}));
    EXPECT_EQ(player.duration(), -1);
    EXPECT_EQ(player.pos(), 0);
    EXPECT_EQ(player.ctxVideo(), nullptr);
}

TEST(Player, SeekWhilePausedActsOnResumeAndClearsTheQueues)
{
    ScratchFolder folder;
    const QString file = pictures(folder, 4);
    clips::DebugLines debug;
    Player player;
    Receiver receiver(player);
    player.open(file);
    ASSERT_TRUE(receiver.waitFor([](const Receiver& r) { return hasState(r, 1); }));
    player.play(true);
    ASSERT_TRUE(receiver.waitFor([](const Receiver& r) { return r.m_images.size() >= 2; }));
    player.play(false);
    // Lets a frame already on its way finish, so that its position is not taken for one after the
    // seek.
    QThread::msleep(100);
    player.seek(3000, true);
    QThread::msleep(150);
    // The seek is only noted while paused; its log line must not appear before playing resumes.
    EXPECT_FALSE(debug.contains("seek on stream"));
    // Counted before resuming, so that each later entry comes after the seek. A frame left in the
    // queue from before would show up with a position under 3000.
    const size_t before = receiver.positions().size();
    player.play(true);
    ASSERT_TRUE(receiver.waitFor([&](const Receiver& r) { return r.m_positions.size() >= before + 3; }));
    EXPECT_TRUE(debug.contains("seek on stream 0 seek_target 3000"));
    const auto positions = receiver.positions();
    for (size_t i = before; i < positions.size(); ++i)
        EXPECT_GE(positions[i], 3000) << i;
    player.close(true);
}

TEST(Player, LoopsAtTheEndOfTheFile)
{
    ScratchFolder folder;
    const QString file = pictures(folder, 0.6);
    Player player;
    Receiver receiver(player);
    player.open(file);
    ASSERT_TRUE(receiver.waitFor([](const Receiver& r) { return hasState(r, 1); }));
    player.play(true);
    // The clip has 15 frames, so more than 20 positions need a second pass, and a last position
    // under 100 shows that it began again at the start.
    ASSERT_TRUE(receiver.waitFor([](const Receiver& r) {
        return r.m_positions.size() > 20 && r.m_positions.back() < 100;
    }));
    const auto positions = receiver.positions();
    // The 15th frame is at 14 * 40 = 560 ms.
    EXPECT_NEAR(*std::max_element(positions.begin(), positions.end()), 560, 1);
    player.close(true);
}

TEST(Player, WritesSoundAtItsOwnPaceAndFollowsIt)
{
    ScratchFolder folder;
    // Mono is tested as well because the byte rate below is that of stereo for both clips.
    for (int channels : {2, 1}) {
        SCOPED_TRACE(channels);
        const QString file = pictures(folder, 3, channels);
        Player player;
        Receiver receiver(player);
        player.open(file);
        ASSERT_TRUE(receiver.waitFor([](const Receiver& r) { return hasState(r, 1); }));
        // This is the file's own rate; the sound handed to the callback is at 48 kHz.
        EXPECT_EQ(player.sampleRateAudio(), 44100);
        player.play(true);
        const auto start = std::chrono::steady_clock::now();
        // Half a second of sound and the pictures with it, however slowly a
        // busy machine (or ThreadSanitizer) decodes them: how far playing
        // falls behind real time is the machine's, not the player's.
        ASSERT_TRUE(receiver.waitFor(
            [](const Receiver& r) { return r.m_pcmBytes >= 192 * 500 && r.m_images.size() > 10; }));
        // Read before the clock, so a delay between the two can only loosen the limit and not
        // cause a false failure.
        const qint64 bytes = receiver.pcmBytes();
        const double elapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // 48 kHz, 16-bit stereo: 192 bytes per ms of sound, written in real
        // time and never ahead of it.
        EXPECT_LT(bytes / 192.0, elapsedMs + 200);
        player.close(true);
    }
}

TEST(Player, DestructionWaitsForTheTasks)
{
    ScratchFolder folder;
    const QString file = pictures(folder, 1, 2);
    clips::DebugLines debug;
    // Held by pointer so that the player can be destroyed while the receiver and the log still
    // exist.
    auto player = std::make_unique<Player>();
    Receiver receiver(*player);
    player->open(file);
    ASSERT_TRUE(receiver.waitFor([](const Receiver& r) { return hasState(r, 1); }));
    player->play(true);
    QThread::msleep(50);
    // No close comes first: the destructor itself must stop the running tasks and wait, so the
    // exit lines are there as soon as it returns.
    player.reset();
    EXPECT_TRUE(debug.contains("decodeThread exit"));
    EXPECT_TRUE(debug.contains("videoThread exit"));
}

TEST(Player, BadFilesGiveNoStateAndNoThumbnail)
{
    ScratchFolder folder;
    const QString missing = QString::fromStdString((folder.path() / "none.mkv").string());
    clips::DebugLines debug;
    EXPECT_TRUE(Player::createThumbnail(missing).isNull());
    EXPECT_TRUE(debug.contains("Failed to open demuxer: could not open URL"));

    Player player;
    Receiver receiver(player);
    player.open(missing);
    // State 1 marks a successful open, so here the test waits the full 300 ms to see that it does
    // not come.
    EXPECT_FALSE(receiver.waitFor([](const Receiver& r) { return hasState(r, 1); }, 300));
    player.close(true);
    EXPECT_EQ(receiver.states(), std::vector<int>{4}); // only the first open's close
}

TEST(Player, ThumbnailIsTheFirstFrame)
{
    ScratchFolder folder;
    const QString file = pictures(folder, 1);
    const QImage thumbnail = Player::createThumbnail(file);
    ASSERT_FALSE(thumbnail.isNull());
    // The thumbnail keeps the clip's own size, without scaling.
    EXPECT_EQ(thumbnail.size(), QSize(64, 48));
    EXPECT_EQ(thumbnail.format(), QImage::Format_RGB32);
}
