#pragma once

#include "av/Error.h"
#include "av/Packet.h"
#include "utility/Either.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>

#include <memory>
#include <mutex>
#include <utility>

struct AVCodecContext;
struct AVStream;

namespace kvz::av {

// One decoded picture on the video queue with its timing in milliseconds.
struct DecodedFrame
{
    QImage* image = nullptr;
    double frameDuration = 0;
    double avgFrameDuration = 0;
    double pts = 0;
    double dts = 0;
    double ptsMs = 0;
    double dtsMs = 0;
};

// Decodes one video and one audio stream into RGB32 images and 48 kHz
// 16-bit stereo PCM, appended to two queues that the player drains from its
// own threads (hence the public queue members and their locks).
class Decoder
{
public:
    Decoder();
    // Either stream may be null; the decoder keeps copies of their settings.
    Decoder(const AVStream* video, const AVStream* audio);
    Decoder(Decoder&& other);
    // Takes over the other's codecs; queues and timing stay with this object.
    Decoder& operator=(Decoder other);
    ~Decoder();

    Decoder& swap(Decoder& other) noexcept;

    // The image stays owned by the queue.
    Either<Error, std::pair<QImage*, double>> decodeVideo(Packet&& packet);
    Either<Error, std::pair<QImage*, double>> decodeVideo(const Packet& packet);
    // The PCM of this packet and its presentation time in its own time base.
    Either<Error, std::pair<QByteArray, qint64>> decodeAudio(Packet&& packet);
    Either<Error, std::pair<QByteArray, qint64>> decodeAudio(const Packet& packet);

    // The caller holds m_videoMutex for these two.
    void popFrontFrame(bool deleteImage);
    void clearVideoBuffers();
    void clearAudioBuffers();

    int framesOnQueue();
    int samplesOnQueue();

    int frameWidth() const;
    int frameHeight() const;
    AVCodecContext* nativeHandleVideo() const;
    AVCodecContext* nativeHandleAudio() const;

    void setDuration(double microseconds);
    double ptsOffset();

    // Standard locks rather than Qt's, so the thread checker sees what they
    // guard (Qt is not built for it).
    std::mutex m_videoMutex;
    std::mutex m_audioMutex;
    QList<DecodedFrame*> m_frames;
    QMap<double, double> m_frameDurations;
    QByteArray m_samples;
    QList<int> m_sampleSizes;
    int m_decodedChunks = 0;
    QList<double> m_sampleDurations;
    QList<double> m_samplePts;

    // Output PCM: 48 kHz, signed 16 bit, two interleaved channels.
    static constexpr int OutputRate = 48000;
    static constexpr int OutputBytesPerSample = 4;
    static constexpr int OutputBufferSamples = 4096;

private:
    struct DecoderState;
    struct VideoTiming
    {
        double frameDuration;
        double avgFrameDuration;
        double pts;
        double dts;
        double ptsMs;
        double dtsMs;
    };

    void initVideo(const AVStream* stream);
    void initAudio(const AVStream* stream);
    VideoTiming calcVideoFrameDuration(const Packet& packet);
    std::pair<QImage*, double> addFrame(const VideoTiming& timing);
    QByteArray convertAudio(double frameDuration, double timePts);

    std::unique_ptr<DecoderState> m_codecs;
    double m_lastVideoPts = 0;
    double m_lastAudioPts = 0;
    double m_duration = 0;
    double m_ptsOffset = -1;
};

void swap(Decoder& a, Decoder& b) noexcept;

} // namespace kvz::av
