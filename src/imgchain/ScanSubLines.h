#pragma once

#include <vector>

class ScanGeometry;
class ScanTableBuilder;

// The extended (widened) convex, linear and concave geometries: every line is
// split into 16 sub-lines, each a straight beam from its point on the array in
// its own direction; a pixel is placed between the two sub-lines around it.
class ScanSubLines {
public:
    explicit ScanSubLines(const ScanGeometry& geometry);

    void map(ScanTableBuilder& builder) const;

private:
    struct SubLine
    {
        double x, y;       // start on the array
        double cosA, sinA; // the beam runs along (-sin a, cos a)
    };

    // Positive right of the sub-line, negative left; its size is the
    // distance from the sub-line.
    double side(int index, double X, double Y) const;
    bool takes(double X, double Y) const;
    // The sub-line just left of the pixel (or through it).
    int bisect(double X, double Y) const;
    void place(ScanTableBuilder& builder, int column, int row, double X, double Y) const;

    const ScanGeometry& m_geometry;
    std::vector<SubLine> m_lines;
    double m_sampleOffset;
};
