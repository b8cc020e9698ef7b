/*
 * Records the latest image from a sink into a video file, driven by a timer on a worker thread.
 * The sink stores into a shared slot under a lock; each tick copies the slot, encodes the image,
 * writes the packet and arms the timer for the next one. The encoder and muxer are opened at the
 * first tick that finds an image, because the picture size is known only then. stop posts finish
 * to the worker, which flushes the encoder and closes the file, and then joins the thread.
 */
#include "screendvr/VideoRecorder.h"

#include "av/Encoder.h"
#include "av/Muxer.h"
#include "screendvr/FrameGrid.h"
#include "utility/Thread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/rational.hpp>
#include <boost/thread/thread.hpp>

#include <mutex>
#include <stdexcept>

namespace kvz {

using Clock = std::chrono::steady_clock;

VideoRecorder::Options::Options(const QUrl& url, const av::video::EncoderId& encoder, int fps)
    : url(url), encoder(encoder), fps(fps)
{
}

VideoRecorder::Options::Options(const Options& other) = default;
VideoRecorder::Options& VideoRecorder::Options::operator=(const Options& other) = default;
VideoRecorder::Options::~Options() = default;

// While the worker runs, the encoder, muxer, timer and frame index belong to it alone. Only the
// image slot is shared with other threads, under m_mutex.
class VideoRecorder::Impl
{
public:
    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void start(const Options& options);
    void stop();
    const Sink& sink() const { return m_sink; }

private:
    void run();
    void report(const QString& text) const;
    void arm();
    void tick(const boost::system::error_code& error);
    bool openOutput(const QImage& image);
    void finish();

    boost::asio::io_context m_io;
    boost::rational<int> m_timeBase{0, 1};
    std::chrono::nanoseconds m_interval{0};
    boost::asio::steady_timer m_timer;
    boost::optional<av::video::EncoderId> m_encoderId;
    av::Options m_encoderOptions;
    boost::optional<int> m_bitrate;
    QUrl m_url;
    av::Options m_muxerOptions;
    std::function<void(const QString&)> m_onError;
    boost::thread m_thread;
    av::video::Encoder m_encoder;
    av::Muxer m_muxer;
    int m_streamIndex = 0;
    std::shared_ptr<std::mutex> m_mutex;
    std::shared_ptr<QImage> m_latest;
    int64_t m_frameIndex = -1;
    Clock::time_point m_startTime{};
    bool m_stopped = false;
    Sink m_sink;
};

VideoRecorder::Impl::Impl()
    : m_timer(m_io), m_mutex(std::make_shared<std::mutex>()), m_latest(std::make_shared<QImage>())
{
    // Only shares of the slot and its lock: the callable outlives the recorder.
    m_sink = [mutex = m_mutex, latest = m_latest](const QImage& image) {
        // Held only for an assignment that shares the pixels, so callers of the sink hardly wait.
        // An image that arrives before the next tick replaces the previous one.
        const std::lock_guard<std::mutex> lock(*mutex);
        *latest = image;
    };
}

VideoRecorder::Impl::~Impl()
{
    stop();
}

void VideoRecorder::Impl::start(const Options& options)
{
    if (m_thread.joinable())
        return;
    {
        // Without this, an image left from an earlier recording could open the new file and fix
        // its picture size.
        const std::lock_guard<std::mutex> lock(*m_mutex);
        *m_latest = QImage();
    }
    // Above 1000 the millisecond interval would be zero, below 1 the time
    // base undefined or negative.
    if (options.fps < 1 || options.fps > 1000)
        throw std::invalid_argument("video frame rate outside 1 to 1000");
    // At 25 frames per second the time base is 1/25 and the interval 40 ms.
    m_timeBase = boost::rational<int>(1, options.fps);
    m_interval = std::chrono::milliseconds(1000 / options.fps);
    m_encoderId = options.encoder;
    m_encoderOptions = options.encoderOptions;
    m_bitrate = options.bitrate;
    m_url = options.url;
    m_muxerOptions = options.muxerOptions;
    m_onError = options.onError;
    m_frameIndex = -1;
    m_stopped = false;
    m_timer.expires_after(m_interval);
    // The pending wait must exist before the thread starts: with no work queued, run would return
    // at once.
    arm();
    m_thread = boost::thread([this] { run(); });
}

void VideoRecorder::Impl::stop()
{
    if (!m_thread.joinable())
        return;
    {
        // Keeps the service from running out of work between the check and the post.
        const auto guard = boost::asio::make_work_guard(m_io);
        if (!m_io.stopped())
            boost::asio::post(m_io, [this] { finish(); });
    }
    // The destructor relies on this join, because the worker uses this object's members.
    m_thread.join();
    // An io_context that ran out of work stays stopped, and the next start's run would return
    // immediately without this.
    m_io.restart();
}

void VideoRecorder::Impl::run()
{
    thread::setName("VideoRecorder");
    // An exception that left the thread function would end the whole program, so it is reported
    // instead.
    try {
        m_io.run();
    } catch (const std::exception& e) {
        report(QStringLiteral("exception caught: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        report(QStringLiteral("unknown exception caught"));
    }
}

void VideoRecorder::Impl::report(const QString& text) const
{
    if (m_onError)
        m_onError(text);
}

void VideoRecorder::Impl::arm()
{
    m_timer.async_wait([this](const boost::system::error_code& error) { tick(error); });
}

void VideoRecorder::Impl::tick(const boost::system::error_code& error)
{
    // A tick already queued when the timer is cancelled still arrives without an error; m_stopped
    // catches it.
    if (error || m_stopped)
        return;
    QImage image;
    {
        const std::lock_guard<std::mutex> lock(*m_mutex);
        // The copy lets encoding run without the lock. The slot is not emptied, so when no new
        // image arrives the last one is encoded again.
        image = *m_latest;
    }
    if (image.isNull()) {
        m_timer.expires_after(m_interval);
        arm();
        return;
    }
    // Returning without arming leaves the worker with no work, so it ends on its own. The thread
    // stays joinable until stop.
    if (!m_muxer.isOpen() && !openOutput(image))
        return;

    // Encode and write errors lose one frame, not the recording.
    auto encoded = m_encoder.encode(image.convertToFormat(QImage::Format_ARGB32), m_frameIndex);
    if (encoded.isRight())
        m_muxer.write(m_streamIndex, std::move(encoded.right()));

    const int64_t next = nextFrameIndex(m_frameIndex, Clock::now() - m_startTime, m_interval);
    // The time is absolute, counted from the start, so the time spent encoding does not add up
    // over the frames. With a 40 ms interval and next at 4, the timer fires 200 ms after the
    // start.
    m_timer.expires_at(m_startTime + (next + 1) * m_interval);
    m_frameIndex = next;
    arm();
}

bool VideoRecorder::Impl::openOutput(const QImage& image)
{
    const auto pixelFormat = av::video::PixelFormat::make(QStringLiteral("yuv420p"));
    auto encoder = av::video::Encoder::make(*m_encoderId, m_timeBase, image.width(), image.height(), *pixelFormat,
                                            m_bitrate, boost::none, m_encoderOptions);
    if (encoder.isLeft()) {
        report(QStringLiteral("failed to create encoder: ") + QString::fromStdString(encoder.left().message()));
        return false;
    }
    // Stored before the muxer is opened, because the muxer is given this member.
    m_encoder = std::move(encoder.right());
    const auto stream = m_muxer.open(m_url, m_muxerOptions, m_encoder);
    if (stream.isLeft()) {
        report(QStringLiteral("failed to open the muxer: ") + QString::fromStdString(stream.left().message()));
        return false;
    }
    m_streamIndex = stream.right();
    // Taken after both opened, so their setup time does not count as recording time.
    m_startTime = Clock::now();
    return true;
}

// Runs on the worker, so it never overlaps a tick. With the timer cancelled, no work remains and
// run returns.
void VideoRecorder::Impl::finish()
{
    m_timer.cancel();
    m_stopped = true;
    if (!m_muxer.isOpen())
        return;
    for (;;) {
        ++m_frameIndex;
        // A null image asks the encoder for packets it still holds; the first result without a
        // packet ends the loop.
        auto packet = m_encoder.encode(QImage(), m_frameIndex);
        if (packet.isLeft())
            break;
        m_muxer.write(m_streamIndex, std::move(packet.right()));
    }
    m_muxer.close();
}

VideoRecorder::VideoRecorder() : m_impl(std::make_unique<Impl>()) {}

// The source is left owning nothing.
VideoRecorder::VideoRecorder(VideoRecorder&& other) noexcept = default;

// The parameter takes over the previous Impl and destroys it on return, which finishes a recording
// still in progress.
VideoRecorder& VideoRecorder::operator=(VideoRecorder other) noexcept
{
    swap(other);
    return *this;
}

VideoRecorder::~VideoRecorder() = default;

void VideoRecorder::swap(VideoRecorder& other) noexcept
{
    m_impl.swap(other.m_impl);
}

void VideoRecorder::start(const Options& options)
{
    m_impl->start(options);
}

void VideoRecorder::stop()
{
    m_impl->stop();
}

// All sinks of one recorder share the same slot, so the latest image from any of them wins.
VideoRecorder::Sink VideoRecorder::sink() const
{
    return m_impl->sink();
}

} // namespace kvz
