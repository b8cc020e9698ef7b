#pragma once

#include <QImage>
#include <QString>

#include <boost/optional.hpp>

#include <vector>

namespace kvz::av::video {

// An FFmpeg pixel format number.
class PixelFormat
{
public:
    explicit PixelFormat(int format) : m_format(format) {}

    // Empty for a name FFmpeg does not know.
    static boost::optional<PixelFormat> make(const QString& name);
    static std::vector<PixelFormat> list();

    // Empty when FFmpeg knows no name for the number.
    QString name() const;
    int nativeHandle() const { return m_format; }

private:
    int m_format;
};

inline bool operator==(const PixelFormat& a, const PixelFormat& b) { return a.nativeHandle() == b.nativeHandle(); }
inline bool operator!=(const PixelFormat& a, const PixelFormat& b) { return !(a == b); }

// The pixel format with the same memory layout as the image format, if any.
boost::optional<PixelFormat> toPixelFormat(QImage::Format format);

} // namespace kvz::av::video
