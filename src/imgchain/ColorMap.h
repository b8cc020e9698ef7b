#pragma once

#include <cstdint>
#include <vector>

class QImage;
class QSize;

// A small two-dimensional table of 0x00RRGGBB colours, row after row, that
// turns the colour modes' index images into display pixels. Rows are
// indexed by the primary value (velocity, power, strain), columns by the
// secondary one. The id is the number in the map's file name.
class ColorMap {
public:
    // The built-in map: one column of 256 rows from cyan through blue (rows
    // 0 .. 127) and red to yellow (rows 128 .. 255), id 0.
    ColorMap();
    ColorMap(const ColorMap& other) = default;
    // The source resampled (see resample).
    ColorMap(const ColorMap& source, int shift, bool invert);
    // The image's pixels with their top byte cleared, whatever the image's
    // format (paletted and 24-bit images included).
    ColorMap(int id, const QImage& image);
    // Copies width x height entries of table.
    ColorMap(int id, const QSize& size, const std::uint32_t* table);
    ~ColorMap();

    ColorMap& operator=(const ColorMap& other) = default;

    const std::uint32_t* data() const { return m_data.data(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int id() const { return m_id; }

    // Rebuilds this map from source with its zero line (the middle row)
    // moved by shift rows, stretching the halves above and below it, then
    // turns it upside down when invert is set. A shift of half the height
    // or more is taken as half the height less one.
    void resample(const ColorMap& source, int shift, bool invert);

private:
    void setSize(int width, int height);

    std::vector<std::uint32_t> m_data;
    int m_width = 0;
    int m_height = 0;
    int m_id = 0;
};
