#pragma once

#include <QImage>

#include <string>

// Writes the picture as a GIF file (at most 256 colours; more are reduced).
bool writeGif(const QImage& image, const std::wstring& path);
