#pragma once

#include "platform/ScratchFolder.h"
#include "platform/VideoProbe.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

// Pictures and clips of a study folder, made for the tests.
namespace studypictures {

// A picture of one colour, saved in the format its name's extension names.
inline std::filesystem::path solid(const ScratchFolder& folder, const std::string& name, int width, int height,
                                   QColor colour = Qt::white)
{
    const std::filesystem::path path = folder.path() / name;
    std::filesystem::create_directories(path.parent_path());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(QString::fromStdString(path.string()));
    return path;
}

// A test-pattern movie made by ffmpeg; the container follows the name.
inline std::filesystem::path clip(const ScratchFolder& folder, const std::string& name, const std::string& codec)
{
    const std::filesystem::path path = folder.path() / name;
    std::filesystem::create_directories(path.parent_path());
    videoprobe::run("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 3 -c:v " + codec + " '" +
                    path.string() + "'");
    return path;
}

// What ImageMagick's identify says of a picture file: "PNG 64x48", "JPEG 64x48"...
inline std::string identify(const std::filesystem::path& file)
{
    std::string text = videoprobe::run("identify -format '%m %wx%h' '" + file.string() + "' 2>/dev/null");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace studypictures
