#pragma once

#include "av/Encoder.h"
#include "av/Error.h"
#include "av/Options.h"
#include "av/Packet.h"
#include "utility/Either.h"

#include <QUrl>

#include <boost/optional.hpp>

#include <memory>

struct AVFormatContext;

namespace kvz::av {

// Writes the packets of one video stream into a container chosen from the
// output's name. Move-only; not open until open succeeds.
class Muxer
{
public:
    Muxer();
    Muxer(Muxer&& other) noexcept;
    Muxer& operator=(Muxer other) noexcept;
    // Finishes an open output (trailer written, file closed).
    ~Muxer();

    Muxer& swap(Muxer& other) noexcept;

    // The stream takes the encoder's settings; options are container
    // metadata, an empty value storing nothing. An output that is already
    // open is finished once the new one has opened; on failure the muxer
    // keeps what it had.
    Either<Error, int> open(const QUrl& url, const Options& options, const video::Encoder& encoder);

    // Rescales the packet's times from its time base to the stream's and
    // hands its data to the container; the packet is left empty.
    boost::optional<Error> write(int stream, Packet&& packet);
    boost::optional<Error> write(int stream, const Packet& packet);

    boost::optional<Error> close();

    bool isOpen() const;
    AVFormatContext* nativeHandle() const;

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

void swap(Muxer& a, Muxer& b) noexcept;

// The packet's defined time stamps moved from one time base to another.
void rescaleTimes(Packet& packet, const boost::rational<int>& to);

} // namespace kvz::av
