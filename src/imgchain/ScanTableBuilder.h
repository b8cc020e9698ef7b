#pragma once

#include "imgchain/ScanConvertTables.h"

#include <vector>

// Records the valid pixels of one CalcTables pass, in scan order (rows top to
// bottom, columns left to right), into the index, weight and mask blocks of a
// table set sized for its width and height, and gathers the runs and the
// bounding box. A pixel whose position is not finite or falls outside the
// frame is not recorded.
class ScanTableBuilder {
public:
    explicit ScanTableBuilder(ScanConvertTables& tables);

    // line and sample: fractional positions relative to the image rectangle.
    bool add(int column, int row, double line, double sample);
    // A line position up to `before` lines before the first, or `after`
    // beyond the last, shows that line itself; with no `after`, past the
    // last line fades to the frame's border as add() has it.
    bool addWithin(int column, int row, double line, double before, double after, double sample);
    // Lines counted from the other end of the frame.
    bool addMirrored(int column, int row, double line, double sample);
    // A line position already split into a base line and a weight (0 to 255).
    bool addSplit(int column, int row, int baseLine, int lineWeight, double sample);

    // Stores the runs in the table set; false when they cannot be allocated.
    bool finish();

    int left() const { return m_left; }
    int right() const { return m_right; }
    int top() const { return m_top; }
    int bottom() const { return m_bottom; }

private:
    bool lineInFrame(double line) const;
    void record(int column, int row, int baseLine, int lineWeight, double sample);

    ScanConvertTables& m_tables;
    std::vector<ScanRun> m_runs;
    int m_left, m_right, m_top, m_bottom;
};
