/*
 * Lets tests judge written files by tools outside the code under test: run returns a tool's
 * standard output, and probe, times and decodeFrames parse it. A tool that cannot start or prints
 * nothing gives an empty result, not an error, so callers check keys or counts. movingPattern and
 * solid depend only on their arguments, so a test can rebuild a source picture and compare it
 * through psnr.
 */
#pragma once

// Reads video files back with FFmpeg's own command-line tools (ffprobe,
// ffmpeg), run directly without a shell, and makes test pictures.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace mediatool {

// Blocks for up to 60 seconds and returns the output collected by then. The exit code is not
// looked at. Arguments go over as a list, so paths with spaces need no quoting.
inline QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// key=value lines of ffprobe for the first video stream and the container.
inline std::map<QString, QString> probe(const QString& file)
{
    // With -count_frames ffprobe decodes the stream, so nb_read_frames is a real count and not a
    // header value. noprint_wrappers drops the section marks, which lets stream and container keys
    // share one flat map.
    const QByteArray out = run(QStringLiteral("ffprobe"),
                               {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=codec_name,width,height,r_frame_rate,nb_read_frames:format=format_name",
                                "-of", "default=noprint_wrappers=1", file});
    std::map<QString, QString> values;
    for (const QByteArray& line : out.split('\n')) {
        const int equals = line.indexOf('=');
        // Blank lines give -1 and are skipped. "codec_name=vp8" splits at 10 into codec_name and
        // vp8.
        if (equals > 0)
            values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1)).trimmed();
    }
    return values;
}

// Presentation times, in milliseconds, of the first video stream's packets
// (what), or of its decoded frames (what = "frame").
inline std::vector<double> times(const QString& file, const QString& what = QStringLiteral("packet"))
{
    const QByteArray out = run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                           what + "=pts_time", "-of", "csv=p=0", file});
    std::vector<double> times;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.trimmed().isEmpty())
            times.push_back(line.trimmed().toDouble() * 1000.0);
    }
    return times;
}

// Every decoded frame as packed RGB, in decoding order, none repeated or dropped.
inline std::vector<QImage> decodeFrames(const QString& file, int width, int height)
{
    // The raw output is frames back to back without headers, and nothing here scales them. Width
    // and height must therefore be the file's own size, or the cuts fall in the wrong places.
    const QByteArray raw = run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-vsync", "passthrough", "-f",
                                                          "rawvideo", "-pix_fmt", "rgb24", "-"});
    const int frameBytes = width * height * 3;
    std::vector<QImage> frames;
    for (int offset = 0; offset + frameBytes <= raw.size(); offset += frameBytes) {
        QImage frame(width, height, QImage::Format_RGB888);
        // Copied row by row because QImage pads each row to a multiple of 4 bytes: a width of 5
        // has 15 bytes of pixels in a 16-byte row.
        for (int y = 0; y < height; ++y)
            std::copy_n(raw.constData() + offset + y * width * 3, width * 3, frame.scanLine(y));
        frames.push_back(frame);
    }
    return frames;
}

inline double psnr(const QImage& a, const QImage& b)
{
    // Both go to three bytes per pixel, so alpha and channel order do not count. The loops take
    // their bounds from the first image, so both must have the same size.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += (p[i] - q[i]) * (p[i] - q[i]);
    }
    const double mse = sum / (x.width() * x.height() * 3.0);
    // Equal images would divide by zero and get 99 instead. A mean squared error of about 65 gives
    // 10 * log10(65025 / 65), or 30 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Smooth colour waves that move with the frame number.
inline QImage movingPattern(int width, int height, int frame)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Each channel stays within 28 to 228, so nothing overflows a byte. Red and blue move
            // in opposite directions.
            const int r = 128 + static_cast<int>(100 * std::sin((x + 2.0 * frame) / 20.0));
            const int g = 128 + static_cast<int>(100 * std::sin((y + frame) / 15.0));
            const int b = 128 + static_cast<int>(100 * std::cos((x + y - 3.0 * frame) / 30.0));
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

inline QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace mediatool
