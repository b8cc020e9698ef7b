#pragma once

#include <QString>

#include <boost/optional.hpp>

#include <vector>

struct AVCodec;

namespace kvz::av::video {

// Names one of FFmpeg's video encoders. The codec description is FFmpeg's
// static table entry, borrowed and never freed.
class EncoderId
{
public:
    explicit EncoderId(const AVCodec* codec) : m_codec(codec) {}

    // Every video encoder FFmpeg knows, in FFmpeg's order.
    static std::vector<EncoderId> list();
    // By the encoder's own name ("libvpx").
    static boost::optional<EncoderId> fromName(const QString& name);
    // FFmpeg's preferred encoder of a codec ("vp8").
    static boost::optional<EncoderId> fromCodecName(const QString& codecName);

    QString name() const;
    // The short name of the codec produced; for a codec without a
    // descriptor, the encoder's own name.
    QString codecName() const;
    const AVCodec* nativeHandle() const { return m_codec; }

private:
    const AVCodec* m_codec;
};

inline bool operator==(const EncoderId& a, const EncoderId& b) { return a.nativeHandle() == b.nativeHandle(); }
inline bool operator!=(const EncoderId& a, const EncoderId& b) { return !(a == b); }

} // namespace kvz::av::video
