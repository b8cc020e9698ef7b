#pragma once

#include "av/EncoderId.h"
#include "av/Error.h"
#include "av/Options.h"
#include "av/Packet.h"
#include "av/PixelFormat.h"
#include "utility/Either.h"

#include <QImage>

#include <boost/optional.hpp>
#include <boost/rational.hpp>

#include <memory>

struct AVCodecContext;

namespace kvz::av::video {

// Turns QImages into compressed video packets with one FFmpeg encoder.
// Move-only; a default-constructed or moved-from encoder has no state.
class Encoder
{
public:
    Encoder();
    Encoder(Encoder&& other) noexcept;
    Encoder& operator=(Encoder other) noexcept;
    ~Encoder();

    Encoder& swap(Encoder& other) noexcept;

    static Either<Error, Encoder> make(const EncoderId& id, const boost::rational<int>& timeBase, int width,
                                       int height, const PixelFormat& pixelFormat);
    // Options the codec does not know are dropped.
    static Either<Error, Encoder> make(const EncoderId& id, const boost::rational<int>& timeBase, int width,
                                       int height, const PixelFormat& pixelFormat,
                                       const boost::optional<int>& bitRate, const boost::optional<int>& gopSize,
                                       const Options& options);

    // One packet, or MoreDataNeeded while the encoder holds input back. A
    // null image flushes: the held packets come one per call, then an error.
    // pts counts in the time base given to make; images of another size are
    // scaled to the encoder's.
    Either<Error, Packet> encode(const QImage& image, qint64 pts);

    int frameWidth() const;
    int frameHeight() const;
    AVCodecContext* nativeHandle() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

void swap(Encoder& a, Encoder& b) noexcept;

} // namespace kvz::av::video
