#pragma once

#include <QImage>

#include <string>

namespace platform {

// Makes the pictures of one kind of file for the shell's thumbnails. A
// library that can picture more kinds (movies, for instance) registers its
// own source with ShellThumbnails.
class ThumbnailSource {
public:
    virtual ~ThumbnailSource() = default;
    // Whether this source pictures the file.
    virtual bool handles(const std::wstring& path) const = 0;
    // The file's picture at its own size; a null image when the file cannot
    // be read.
    virtual QImage picture(const std::wstring& path) const = 0;
};

} // namespace platform
