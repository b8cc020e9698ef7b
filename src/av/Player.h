#pragma once

#include "av/Decoder.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <boost/function.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

struct AVCodecContext;

namespace kvz::av {

class Demuxer;

enum PlayerState { Opened = 1, Stopped = 2, Playing = 3, Paused = 4 };

// Plays one video file: a decode task reads and decodes packets, a video
// task hands frames out at their presentation pace and keeps them in step
// with the sound, an audio task writes the PCM through the write function.
// Each runs on a standard thread of its own rather than on Qt's pool: the
// thread checker sees their start and join, where Qt's hand-offs (not built
// for it) would read as races.
class Player : public QObject
{
    Q_OBJECT
public:
    using WriteAudioFn = boost::function<qint64(QByteArray)>;

    explicit Player(QObject* parent = nullptr);
    // Waits for the tasks: they use this object until they end.
    ~Player() override;

    // Returns at once; the file opens on the decode task and stands paused.
    void open(QString path);
    void close(bool wait);
    void play(bool play);
    void togglePlay();
    // pos in milliseconds from the start of the stream.
    void seek(double pos, bool clear);
    void setWriteAudioFn(WriteAudioFn fn);

    // The first frame of the file; null when there is none.
    static QImage createThumbnail(QString path);

    QString videoInfoText() const;
    double duration() const;
    double pos() const;
    AVCodecContext* ctxAudio() const;
    AVCodecContext* ctxVideo() const;
    int sampleRateAudio() const;
    int sampleRateVideo() const;

    // The decode task's wait between packets, from the queue lengths.
    static int pacingWait(int framesQueued, int chunksQueued, bool hasAudio);
    // One step of the audio-video correction towards diff = 10 ms.
    static double avAdjustStep(double adjust, double diff);
    // The wait after a frame: its smoothed duration with the correction.
    static double frameWait(double avgFrameDuration, double adjust);
    // With m_videoMutex held: drops the front frame when the sound is more
    // than 100 ms past it and another frame follows; returns the front.
    static DecodedFrame* frontFrameInStep(Decoder& decoder, double audioPos, bool hasAudio);

signals:
    void stateUpdate(int ps);
    void posUpdate(double pos);
    void setImage(QImage* image);

private:
    void decodeThread();
    void videoThread(Demuxer* demuxer, Decoder* decoder);
    void audioThread(Demuxer* demuxer, Decoder* decoder);
    void decodeLoop(Demuxer& demuxer, Decoder& decoder, int videoStream, int audioStream);
    void writeFrontChunk(Decoder& decoder);
    void passPauseGate();

    QString m_filePath;
    // Joined by close(true); the video and audio tasks are the decode task's
    // own and end before it.
    std::thread m_decodeThread;
    QString m_videoInfoText;
    mutable std::mutex m_infoMutex;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_stop{false};
    WriteAudioFn m_writeAudioFn;
    std::atomic<AVCodecContext*> m_ctxAudio{nullptr};
    std::atomic<AVCodecContext*> m_ctxVideo{nullptr};
    std::atomic<int> m_sampleRateAudio{0};
    std::atomic<int> m_sampleRateVideo{0};
    // Binary semaphores, not mutexes: the decode task takes them at its end
    // and the owner's thread releases them on the next open or close.
    // Standard ones, so the thread checker sees the hand-off.
    std::counting_semaphore<> m_pauseMutex{1};
    std::counting_semaphore<> m_dataMutex{1};
    std::atomic<bool> m_paused{false};
    std::atomic<double> m_pos{0};
    std::atomic<double> m_avAdjust{0};
    std::atomic<double> m_duration{-1};
    std::atomic<double> m_seekTarget{-1};
    std::atomic<bool> m_videoSeekPending{false};
    std::atomic<bool> m_audioSeekPending{false};
    std::atomic<bool> m_seekClear{false};
};

} // namespace kvz::av
