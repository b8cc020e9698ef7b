/*
 * Plays a video file with three threads around one demuxer and one decoder. open() starts the
 * decode thread, which holds both on its stack, starts the audio and video threads and fills the
 * decoder's queues that those two drain. During playback m_pos is the common clock: the audio
 * thread sets it when there is sound, otherwise the video thread does. Pausing means holding two
 * semaphores, one that decodeLoop() takes for each packet and one that the other two threads pass
 * on each round. Closing sets m_stop and then releases both, so that a parked thread wakes and
 * sees it.
 */
#include "av/Player.h"

#include "av/Demuxer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QDebug>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <thread>

namespace kvz::av {
namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(long long ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Sleeps out what is left of target whole milliseconds since start.
long long sleepRest(Clock::time_point start, long long target)
{
    // With a target of 33 and 12 ms passed this sleeps 21 ms and returns 21; with 33 or more
    // passed it returns -1, so the caller can tell that nothing was left to sleep.
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (passed >= target)
        return -1;
    sleepMs(target - passed);
    return target - passed;
}

// The packet must still own its native packet, so callers log it before moving it into the
// decoder.
QString packetLine(const Packet& packet, int stream)
{
    const AVPacket* native = packet.nativeHandle();
    return QStringLiteral("read one packet from stream # %1 [size=%2,pts=%3,dts=%4]")
        .arg(stream)
        .arg(native->size)
        .arg(native->pts)
        .arg(native->dts);
}

// The demuxer opened on the path with its best video stream, or nothing
// (with the reason logged).
boost::optional<int> openVideo(Demuxer& demuxer, const QString& path)
{
    if (auto error = demuxer.open(QUrl(path))) {
        qDebug().noquote() << QStringLiteral("Failed to open demuxer: %1")
                                  .arg(QString::fromStdString(error->message()));
        return boost::none;
    }
    return demuxer.bestVideoStream();
}

} // namespace

Player::Player(QObject* parent) : QObject(parent) {}

Player::~Player()
{
    close(true);
}

void Player::open(QString path)
{
    close(true);
    // Cleared only after the join in close(true); any earlier, the previous file's threads could
    // miss the stop and run on.
    m_stop = false;
    m_avAdjust = 0;
    m_filePath = path;
    // close() leaves both semaphores free, but the old decode thread may have taken them again
    // through its final play(false) before it was joined. m_paused tells the two cases apart; a
    // second acquire would block for good.
    if (!m_paused) {
        m_pauseMutex.acquire();
        m_dataMutex.acquire();
        m_paused = true;
    }
    m_playing = false;
    m_decodeThread = std::thread([this] { decodeThread(); });
}

void Player::close(bool wait)
{
    play(false);
    m_duration = -1;
    m_playing = false;
    m_stop = true;
    m_pos = 0;
    // m_stop is already set here, so threads blocked on either semaphore wake up, test it and
    // leave their loops. Releasing first could let them start another round.
    if (m_paused) {
        m_pauseMutex.release();
        m_dataMutex.release();
        m_paused = false;
    }
    // After close(false) the thread stays joinable until a later close(true). Assigning a new
    // thread over a joinable one would terminate the process, and the decode thread cannot join
    // itself, so a slot running on it must not wait here.
    if (wait && m_decodeThread.joinable())
        m_decodeThread.join();
}

void Player::play(bool play)
{
    if (play && m_paused) {
        // The data semaphore goes first, which gives decodeLoop() about 10 ms to queue packets
        // before the audio and video threads get through their gate.
        m_dataMutex.release();
        sleepMs(10);
        m_pauseMutex.release();
        m_paused = false;
        emit stateUpdate(Playing);
    } else if (!play && !m_paused) {
        m_pauseMutex.acquire();
        // Waits until decodeLoop() has finished its current packet, so no read or decode is under
        // way there once the pause is in force.
        m_dataMutex.acquire();
        m_paused = true;
        emit stateUpdate(Paused);
    }
    m_playing = play;
}

void Player::togglePlay()
{
    play(!m_playing);
}

// The data lock is not taken here: both the decode task and a paused owner
// call this while holding it. The flags are atomic and the target is
// published last, so the decode task never sees a target without its flags.
void Player::seek(double pos, bool clear)
{
    m_seekClear = clear;
    m_videoSeekPending = true;
    m_audioSeekPending = true;
    m_seekTarget = pos;
    qDebug() << "player::seek" << pos;
}

void Player::setWriteAudioFn(WriteAudioFn fn)
{
    m_writeAudioFn = std::move(fn);
}

QString Player::videoInfoText() const
{
    std::lock_guard lock(m_infoMutex);
    return m_videoInfoText;
}

double Player::duration() const
{
    return m_duration;
}

double Player::pos() const
{
    return m_pos;
}

AVCodecContext* Player::ctxAudio() const
{
    return m_ctxAudio;
}

AVCodecContext* Player::ctxVideo() const
{
    return m_ctxVideo;
}

int Player::sampleRateAudio() const
{
    return m_sampleRateAudio;
}

int Player::sampleRateVideo() const
{
    return m_sampleRateVideo;
}

int Player::pacingWait(int framesQueued, int chunksQueued, bool hasAudio)
{
    struct Row
    {
        int frames;
        int chunks;
        int wait;
    };
    static constexpr Row rows[] = {{50, 150, 1}, {100, 300, 5}, {200, 500, 15}, {300, 700, 30}, {500, 1000, 70}};
    for (const Row& row : rows) {
        // The shorter queue decides. With sound, 250 frames and 100 chunks give 1 ms because 100 <
        // 150, while 60 frames and 200 chunks pass the first row and give 5 ms. The rows must stay
        // in ascending order.
        if (framesQueued < row.frames || (hasAudio && chunksQueued < row.chunks))
            return row.wait;
    }
    return 120;
}

double Player::avAdjustStep(double adjust, double diff)
{
    // Moves by 1 ms per frame and, starting from 0, stays within -10 to 10, so a jump in the clock
    // changes the picture's pace gradually.
    if (diff > 10)
        return adjust > -10 ? adjust - 1 : adjust;
    if (diff < 10)
        return adjust < 10 ? adjust + 1 : adjust;
    if (adjust > 0)
        return adjust - 1;
    if (adjust < 0)
        return adjust + 1;
    return adjust;
}

double Player::frameWait(double avgFrameDuration, double adjust)
{
    // A 5 ms frame with a correction of -10 would give -5; the clamp makes that no wait.
    return std::max(0.0, avgFrameDuration + adjust);
}

DecodedFrame* Player::frontFrameInStep(Decoder& decoder, double audioPos, bool hasAudio)
{
    if (decoder.m_frames.isEmpty())
        return nullptr;
    // At most one frame goes per call. With the sound at 500 and frames at 380 and 420, the first
    // is dropped since 500 > 480, and 420 is returned. The size test keeps a last frame, so
    // front() below has something to return.
    if (hasAudio && audioPos > decoder.m_frames.front()->ptsMs + 100 && decoder.m_frames.size() > 1)
        decoder.popFrontFrame(true);
    return decoder.m_frames.front();
}

void Player::decodeThread()
{
    qDebug() << "Opening video" << m_filePath;
    Demuxer demuxer;
    const boost::optional<int> video = openVideo(demuxer, m_filePath);
    // openVideo() gives nothing both when the open fails and when there is no video stream;
    // isOpen() separates the two. Neither return has started a thread that needs joining.
    if (!demuxer.isOpen())
        return;
    m_duration = demuxer.duration();
    if (!video) {
        qDebug() << "No video stream found";
        return;
    }
    qDebug() << "Using video stream #" << *video;
    const boost::optional<int> bestAudio = demuxer.bestAudioStream();
    if (!bestAudio)
        qDebug() << "No audio stream found";
    const int audio = bestAudio.value_or(-1);
    qDebug() << "Using audio stream #" << audio;

    Decoder decoder = demuxer.decoder(*video, audio);
    decoder.setDuration(m_duration);
    AVCodecContext* audioContext = decoder.nativeHandleAudio();
    AVCodecContext* videoContext = decoder.nativeHandleVideo();
    m_sampleRateAudio = audioContext ? audioContext->sample_rate : 0;
    m_sampleRateVideo = videoContext ? videoContext->sample_rate : 0;
    // Must be set before the audio thread starts, because that thread ends at once when it finds a
    // null context.
    m_ctxAudio = audioContext;
    m_ctxVideo = videoContext;

    // Both threads borrow the demuxer and decoder from this stack frame, so they have to be joined
    // before it is left.
    std::thread audioTask([this, &demuxer, &decoder] { audioThread(&demuxer, &decoder); });
    std::thread videoTask([this, &demuxer, &decoder] { videoThread(&demuxer, &decoder); });
    {
        // Set before Opened goes out, so that a receiver of it can read the text.
        std::lock_guard lock(m_infoMutex);
        m_videoInfoText = demuxer.streamInfo(*video);
    }
    emit stateUpdate(Opened);

    decodeLoop(demuxer, decoder, *video, audio);

    qDebug() << "decodeThread waiting for audio/video threads to close";
    audioTask.join();
    videoTask.join();
    // The contexts die with the decoder below.
    m_ctxAudio = nullptr;
    m_ctxVideo = nullptr;
    play(false);
    qDebug() << "decodeThread exit";
    emit stateUpdate(Stopped);
}

void Player::decodeLoop(Demuxer& demuxer, Decoder& decoder, int videoStream, int audioStream)
{
    const bool hasAudio = m_ctxAudio != nullptr;
    while (!m_stop) {
        // Held through the seek, the read and the decode, so a pause falls between packets.
        m_dataMutex.acquire();
        const int wait = pacingWait(decoder.framesOnQueue(), decoder.samplesOnQueue(), hasAudio);
        // -1 stands for no request. The exchange takes a target exactly once, and a newer seek()
        // replaces one not yet taken.
        const double target = m_seekTarget.exchange(-1);
        if (target != -1)
            demuxer.seek(decoder.ptsOffset() + target);
        auto read = demuxer.read();
        if (read.isLeft()) {
            qDebug().noquote() << QStringLiteral("demuxer error: %1")
                                      .arg(QString::fromStdString(read.left().message()));
            m_dataMutex.release();
            if (read.left().kind() == Error::EndOfFile) {
                // Playback loops: the next round takes target 0 and rewinds. With clear false, the
                // frames and chunks still queued are played out instead of being dropped.
                seek(0, false);
                continue;
            }
            // Any other read failure ends playback as a stop does: reading
            // on would only repeat it.
            m_stop = true;
            break;
        }
        auto& [packet, stream] = read.right();
        // Logged before the moves below, since a moved-from packet has a null native handle.
        qDebug().noquote() << packetLine(packet, stream);
        if (stream == videoStream)
            decoder.decodeVideo(std::move(packet));
        else if (stream == audioStream)
            decoder.decodeAudio(std::move(packet));
        // Released before the sleep, so that play(false) need not sit out the pacing wait.
        m_dataMutex.release();
        sleepMs(wait);
    }
}

void Player::passPauseGate()
{
    // Released at once, so the audio and video threads do not hold each other up while they work,
    // and a pausing caller can take the semaphore between rounds.
    m_pauseMutex.acquire();
    m_pauseMutex.release();
}

void Player::videoThread(Demuxer*, Decoder* decoder)
{
    while (!m_stop) {
        passPauseGate();
        // Taken after the gate, so that time spent paused does not count towards the frame's
        // duration.
        const auto start = Clock::now();
        decoder->m_videoMutex.lock();
        // The exchange stands first so that the flag is used up even when the seek asked to keep
        // the buffers.
        if (m_videoSeekPending.exchange(false) && m_seekClear)
            decoder->clearVideoBuffers();
        const bool hasAudio = m_ctxAudio != nullptr;
        double ptsA = m_pos;
        DecodedFrame* frame = frontFrameInStep(*decoder, ptsA, hasAudio);
        if (!frame) {
            decoder->m_videoMutex.unlock();
            sleepMs(10);
            continue;
        }
        const double ptsV = frame->ptsMs;
        double dur = frame->avgFrameDuration;
        if (!hasAudio) {
            m_pos = ptsV;
            ptsA = ptsV;
        } else {
            // With the sound at 1000 and the frame at 1120 the difference is 30, so the wait
            // shrinks by a step. The balance of 10 lies where the frame is 140 ms ahead of m_pos.
            const double adjust = avAdjustStep(m_avAdjust, ptsA - (ptsV - 150));
            m_avAdjust = adjust;
            dur = frameWait(frame->avgFrameDuration, adjust);
        }
        // Fetched before the pop, and it has to stay valid after it: the pointer is emitted once
        // the lock is gone, and this thread does not delete it.
        QImage* image = frame->image;
        decoder->popFrontFrame(false);
        decoder->m_videoMutex.unlock();
        qDebug() << "ptsVideo" << ptsV << "ptsAudio" << ptsA << "vidFrameDur" << dur;
        emit posUpdate(m_pos);
        emit setImage(image);
        const long long slept = sleepRest(start, static_cast<long long>(dur));
        if (slept >= 0)
            qDebug() << "video sleepDuration" << slept;
    }
    qDebug() << "videoThread exit";
}

void Player::writeFrontChunk(Decoder& decoder)
{
    std::unique_lock lock(decoder.m_audioMutex);
    // audioThread() made its check under an earlier hold of the lock, so it is repeated here.
    if (decoder.m_sampleSizes.isEmpty())
        return;
    // The three lists run in parallel, one entry per chunk, and the sizes cut up m_samples. All of
    // them must lose their front together, or later chunks would get wrong bytes and times.
    const int n = decoder.m_sampleSizes.takeFirst();
    const double d = decoder.m_sampleDurations.takeFirst();
    m_pos = decoder.m_samplePts.takeFirst();
    const QByteArray chunk = decoder.m_samples.left(n);
    // Runs with m_audioMutex held, so a write function that takes this lock would deadlock, and a
    // slow one delays whoever waits for it.
    if (m_writeAudioFn)
        m_writeAudioFn(chunk);
    decoder.m_samples.remove(0, n);
    lock.unlock();
    const double w = 1 * d;
    qDebug() << "writing audio frame with size" << n << "# samples" << 1 << "wait msec" << w;
    qDebug() << "audio sleep" << static_cast<long long>(w);
}

void Player::audioThread(Demuxer*, Decoder* decoder)
{
    while (!m_stop && m_ctxAudio) {
        const auto start = Clock::now();
        if (m_audioSeekPending.exchange(false) && m_seekClear)
            decoder->clearAudioBuffers();
        bool ready = false;
        double wait = 0;
        {
            std::lock_guard lock(decoder->m_audioMutex);
            // Queued chunks stay unwritten until the decoder's count has reached 8, which gives
            // the sound a reserve to start from.
            ready = !decoder->m_sampleSizes.isEmpty() && decoder->m_decodedChunks >= 8;
            // Copied now because writeFrontChunk() takes this entry off the list.
            if (ready)
                wait = decoder->m_sampleDurations.front();
        }
        if (ready) {
            writeFrontChunk(*decoder);
            sleepRest(start, static_cast<long long>(wait));
        } else {
            sleepMs(1);
        }
        passPauseGate();
    }
    qDebug() << "audioThread exit";
}

QImage Player::createThumbnail(QString path)
{
    Demuxer demuxer;
    const boost::optional<int> video = openVideo(demuxer, path);
    if (!demuxer.isOpen())
        return {};
    if (!video) {
        qDebug() << "No video stream found";
        return {};
    }
    qDebug() << "Using video stream #" << *video;
    Decoder decoder = demuxer.decoder(*video, -1);
    while (decoder.framesOnQueue() == 0) {
        auto read = demuxer.read();
        if (read.isLeft()) {
            // End of file or a read failure: the stream gave no frame.
            qDebug().noquote() << QStringLiteral("demuxer error: %1")
                                      .arg(QString::fromStdString(read.left().message()));
            return {};
        }
        auto& [packet, stream] = read.right();
        qDebug().noquote() << packetLine(packet, stream);
        if (stream == *video)
            decoder.decodeVideo(std::move(packet));
    }
    std::lock_guard lock(decoder.m_videoMutex);
    // The copy is deep, so the result does not depend on the frame, whose decoder ends with this
    // function.
    return decoder.m_frames.front()->image->copy();
}

} // namespace kvz::av
