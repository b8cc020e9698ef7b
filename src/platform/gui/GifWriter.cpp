/*
 * Reduces the picture to a palette of at most 256 colours and writes it with giflib as a single
 * image. The order is fixed by the format: screen description with the colour map, image
 * description, then the rows from top to bottom.
 */
#include "platform/gui/GifWriter.h"

#include "platform/Utf8.h"

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace {

struct GifCloser {
    void operator()(GifFileType* file) const
    {
        int error = 0;
        EGifCloseFile(file, &error);
    }
};

} // namespace

bool writeGif(const QImage& image, const std::wstring& path)
{
    if (image.isNull())
        return false;
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither | Qt::ThresholdDither);
    const QVector<QRgb> table = indexed.colorTable();
    if (table.isEmpty() || table.size() > 256)
        return false;
    // The colour map of a GIF holds a power of two entries.
    int bits = 1;
    // For 5 colours bits goes 1, 2, 3 and the map gets 8 entries; a single colour still gets 2.
    // The entries beyond the table stay zeroed.
    while ((1 << bits) < table.size())
        ++bits;
    std::vector<GifColorType> colours(1u << bits);
    for (int i = 0; i < table.size(); ++i)
        colours[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                  GifByteType(qBlue(table[i]))};
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(1 << bits, colours.data()), GifFreeMapObject);
    if (!map)
        return false;

    int error = 0;
    const std::string name = platform::toUtf8(path);
    // From here an early return closes the file through GifCloser.
    std::unique_ptr<GifFileType, GifCloser> file(EGifOpenFileName(name.c_str(), false, &error));
    if (!file)
        return false;
    const int width = indexed.width();
    const int height = indexed.height();
    if (EGifPutScreenDesc(file.get(), width, height, bits, 0, map.get()) == GIF_ERROR
        || EGifPutImageDesc(file.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return false;
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const uchar* line = indexed.constScanLine(y);
        // Copied because giflib takes a non-const row; only width bytes count, since QImage pads
        // its scan lines.
        row.assign(line, line + width);
        if (EGifPutLine(file.get(), row.data(), width) == GIF_ERROR)
            return false;
    }
    // Released first so that GifCloser does not close it again; the explicit close lets a failure
    // while finishing the file reach the caller.
    GifFileType* raw = file.release();
    return EGifCloseFile(raw, &error) == GIF_OK;
}
