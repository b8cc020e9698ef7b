#pragma once

#include "av/Decoder.h"
#include "av/Error.h"
#include "av/Packet.h"
#include "utility/Either.h"

#include <QString>
#include <QUrl>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

#include <boost/optional.hpp>

#include <memory>
#include <utility>

struct AVFormatContext;

namespace kvz::av {

// Reads the packets of a media file (or any input FFmpeg can address) and
// makes decoders for its streams. Move-only; not open until open succeeds.
class Demuxer
{
public:
    Demuxer();
    Demuxer(Demuxer&& other) noexcept;
    Demuxer& operator=(Demuxer other) noexcept;
    ~Demuxer();

    Demuxer& swap(Demuxer& other) noexcept;

    // A failed open keeps an input opened before.
    boost::optional<Error> open(const QUrl& url);
    boost::optional<Error> close();
    bool isOpen() const;

    int streamCount() const;
    bool isStream(int index, AVMediaType type) const;
    boost::optional<int> bestStream(AVMediaType type) const;
    boost::optional<int> bestVideoStream() const;
    boost::optional<int> bestAudioStream() const;

    // The next packet, in its stream's time base, with its stream index.
    Either<Error, std::pair<Packet, int>> read();
    // pos in milliseconds from the start; single-stream failures are only logged.
    void seek(double pos);

    // Microseconds; -1 when not open.
    double duration() const;
    double fps(int index) const;
    AVRational fpsRational(int index) const;
    QString streamInfo(int index) const;

    // -1 for no stream of that kind.
    Decoder decoder(int videoStream, int audioStream) const;

    AVFormatContext* nativeHandle() const;

private:
    struct Cell;
    std::unique_ptr<Cell> m_cell;
};

void swap(Demuxer& a, Demuxer& b) noexcept;

} // namespace kvz::av
