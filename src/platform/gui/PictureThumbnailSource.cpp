/*
 * Decodes picture files with a new QImageReader for each call, so no state is kept; a failed read
 * gives a null image.
 */
#include "platform/gui/PictureThumbnailSource.h"

#include <QImageReader>

namespace platform {

bool PictureThumbnailSource::handles(const std::wstring& path) const
{
    return QImageReader(QString::fromStdWString(path)).canRead();
}

QImage PictureThumbnailSource::picture(const std::wstring& path) const
{
    QImageReader reader(QString::fromStdWString(path));
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace platform
