#pragma once

#include "av/EncoderId.h"
#include "av/Options.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <boost/optional.hpp>

#include <functional>
#include <memory>

namespace kvz {

// Turns the images handed to its sink into a video file at a fixed frame
// rate. A worker thread takes the latest image at every tick of the frame
// grid, encodes it and writes it; the file is created at the first image
// after start and finished by stop or destruction.
class VideoRecorder
{
public:
    struct Options
    {
        Options(const QUrl& url, const av::video::EncoderId& encoder, int fps);
        Options(const Options& other);
        Options& operator=(const Options& other);
        ~Options();

        QUrl url;
        av::video::EncoderId encoder;
        int fps;
        boost::optional<int> bitrate;
        av::Options encoderOptions;
        av::Options muxerOptions;
        // Called on the worker thread; it must not stop or destroy the recorder.
        std::function<void(const QString&)> onError;
    };

    using Sink = std::function<void(const QImage&)>;

    VideoRecorder();
    VideoRecorder(VideoRecorder&& other) noexcept;
    VideoRecorder& operator=(VideoRecorder other) noexcept;
    ~VideoRecorder();

    void swap(VideoRecorder& other) noexcept;

    // Ignored while a worker exists (recording, or ended on its own until
    // stop). Throws std::invalid_argument for a rate outside 1 to 1000.
    void start(const Options& options);
    // Finishes the file and joins the worker.
    void stop();
    // Callable from any thread; stays harmless after the recorder is gone.
    Sink sink() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace kvz
