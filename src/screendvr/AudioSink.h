#pragma once

#include <QAudioFormat>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// Where the video player's PCM goes: the default audio output device, or
// whatever a test installs in its place.
class AudioSink
{
public:
    virtual ~AudioSink() = default;
    // Push mode: the device the PCM is written to; null when it cannot start.
    virtual QIODevice* start() = 0;
    virtual void stop() = 0;
    virtual bool isFormatSupported() const = 0;
    virtual QString nearestCodec() const = 0;

    using Factory = std::function<std::unique_ptr<AudioSink>(const QAudioFormat&)>;
    // An empty factory restores the default output device.
    static void setFactory(Factory factory);
    static std::unique_ptr<AudioSink> make(const QAudioFormat& format);
};
