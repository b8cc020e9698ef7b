/*
 * Opens a media input through FFmpeg and hands out its packets, each with its stream index and
 * that stream's time base. open builds a Cell that owns the format context, and the other methods
 * reach the input through it; closing, destroying or assigning over a Demuxer releases it. isOpen,
 * close, duration and nativeHandle cope with no open input, while streamCount, read, seek and the
 * stream queries dereference the cell, so open must have succeeded before them.
 */
#include "av/Demuxer.h"

#include "av/Registration.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QDebug>

#include <cstdint>

namespace kvz::av {

struct Demuxer::Cell
{
    AVFormatContext* context = nullptr;

    explicit Cell(AVFormatContext* opened) : context(opened) {}
    ~Cell() { avformat_close_input(&context); }
    // A copied cell would close the same context twice.
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
};

Demuxer::Demuxer() = default;
Demuxer::Demuxer(Demuxer&& other) noexcept = default;

// After the swap the parameter holds this object's former input and closes it when it is
// destroyed.
Demuxer& Demuxer::operator=(Demuxer other) noexcept
{
    return swap(other);
}

Demuxer::~Demuxer() = default;

Demuxer& Demuxer::swap(Demuxer& other) noexcept
{
    m_cell.swap(other.m_cell);
    return *this;
}

boost::optional<Error> Demuxer::open(const QUrl& url)
{
    registerAll();
    const std::string name = url.toString().toStdString();
    AVFormatContext* context = nullptr;
    const int opened = avformat_open_input(&context, name.c_str(), nullptr, nullptr);
    if (opened < 0) {
        char text[1024] = {};
        av_strerror(opened, text, sizeof text);
        qDebug() << "avformat_open_input() failed" << QString::fromStdString(name) << text;
        return Error(Error::CouldNotOpenUrl);
    }
    // avformat_open_input frees the context itself when it fails, so ownership starts only here;
    // from now on an early return closes the input.
    auto cell = std::make_unique<Cell>(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return Error(Error::CouldNotFindStreamInfo);
    // A former input is closed by this assignment, after both steps that can fail.
    m_cell = std::move(cell);
    av_dump_format(context, 0, name.c_str(), 0);
    return boost::none;
}

boost::optional<Error> Demuxer::close()
{
    m_cell.reset();
    return boost::none;
}

bool Demuxer::isOpen() const
{
    return m_cell != nullptr;
}

int Demuxer::streamCount() const
{
    return static_cast<int>(m_cell->context->nb_streams);
}

bool Demuxer::isStream(int index, AVMediaType type) const
{
    if (index < 0 || index >= streamCount())
        return false;
    // The type is derived from the codec id, so a stream whose codec FFmpeg could not identify
    // counts as neither video nor audio.
    return avcodec_get_type(m_cell->context->streams[index]->codecpar->codec_id) == type;
}

boost::optional<int> Demuxer::bestStream(AVMediaType type) const
{
    // The two -1 arguments ask for no particular stream and no related one, leaving the choice to
    // FFmpeg.
    const int index = av_find_best_stream(m_cell->context, type, -1, -1, nullptr, 0);
    if (index < 0)
        return boost::none;
    return index;
}

boost::optional<int> Demuxer::bestVideoStream() const
{
    return bestStream(AVMEDIA_TYPE_VIDEO);
}

boost::optional<int> Demuxer::bestAudioStream() const
{
    return bestStream(AVMEDIA_TYPE_AUDIO);
}

Either<Error, std::pair<Packet, int>> Demuxer::read()
{
    Packet packet;
    const int result = av_read_frame(m_cell->context, packet.nativeHandle());
    if (result == AVERROR_EOF)
        return Error(Error::EndOfFile);
    if (result < 0)
        return Error(Error::ReadError);
    const int index = packet.nativeHandle()->stream_index;
    // Time stamps count in units of this base: at 1/90000 a pts of 180000 means 2 seconds.
    const AVRational base = m_cell->context->streams[index]->time_base;
    Packet copy(packet);
    // boost::rational keeps its value in lowest terms.
    copy.timeBase(boost::rational<int>(base.num, base.den));
    return std::make_pair(std::move(copy), index);
}

void Demuxer::seek(double pos)
{
    // Milliseconds become microseconds, then each stream's own units: 1500 gives 1500000, which is
    // 135000 in a 1/90000 time base.
    const auto target = static_cast<int64_t>(pos / 1000.0 * 1000000.0);
    for (int i = 0; i < streamCount(); ++i) {
        const int64_t ts = av_rescale_q(target, AVRational{1, 1000000}, m_cell->context->streams[i]->time_base);
        // AVSEEK_FLAG_ANY accepts frames that are not key frames as targets.
        if (av_seek_frame(m_cell->context, i, ts, AVSEEK_FLAG_ANY) < 0)
            qDebug() << "seek on stream failed" << i << "seek_target" << ts;
        else
            qDebug() << "seek on stream" << i << "seek_target" << ts;
    }
}

double Demuxer::duration() const
{
    if (!m_cell)
        return -1;
    return static_cast<double>(m_cell->context->duration);
}

double Demuxer::fps(int index) const
{
    const AVRational rate = fpsRational(index);
    // Dividing as doubles keeps the fraction: 30000/1001 gives about 29.97, not 29.
    return static_cast<double>(rate.num) / static_cast<double>(rate.den);
}

AVRational Demuxer::fpsRational(int index) const
{
    return m_cell->context->streams[index]->r_frame_rate;
}

QString Demuxer::streamInfo(int index) const
{
    return QStringLiteral("FPS: %1\n").arg(fps(index));
}

Decoder Demuxer::decoder(int videoStream, int audioStream) const
{
    // Only -1 is treated as no stream; another index must be below streamCount(), as it is used
    // unchecked.
    const AVStream* video = videoStream == -1 ? nullptr : m_cell->context->streams[videoStream];
    const AVStream* audio = audioStream == -1 ? nullptr : m_cell->context->streams[audioStream];
    return Decoder(video, audio);
}

AVFormatContext* Demuxer::nativeHandle() const
{
    return m_cell ? m_cell->context : nullptr;
}

void swap(Demuxer& a, Demuxer& b) noexcept
{
    a.swap(b);
}

} // namespace kvz::av
