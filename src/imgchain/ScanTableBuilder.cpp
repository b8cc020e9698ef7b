/*
 * Turns fractional line and sample positions into table entries. The add functions differ only in
 * how they derive the base line and weight; each checks the frame first and then hands over to
 * record(), which updates box, runs, index, weights and mask together. Runs collect in a local
 * vector, so the table set has them only after finish().
 */
#include "imgchain/ScanTableBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Also false for NaN and infinities.
bool inFrame(double position, int count)
{
    return position >= 0.0 && position < count;
}

int weightOf(double position)
{
    // Truncates to 0 .. 254: position 3.5 gives 127.
    return static_cast<int>((position - std::floor(position)) * 255.0);
}
} // namespace

ScanTableBuilder::ScanTableBuilder(ScanConvertTables& tables)
    : m_tables(tables), m_left(tables.m_width), m_right(0), m_top(tables.m_height), m_bottom(0)
{
}

bool ScanTableBuilder::lineInFrame(double line) const
{
    return inFrame(line, m_tables.m_numLines);
}

bool ScanTableBuilder::add(int column, int row, double line, double sample)
{
    if (!lineInFrame(line) || !inFrame(sample, m_tables.m_numSamples))
        return false;
    record(column, row, static_cast<int>(line), weightOf(line), sample);
    return true;
}

bool ScanTableBuilder::addWithin(int column, int row, double line, double before, double after, double sample)
{
    const double last = m_tables.m_numLines - 1.0;
    // With 128 lines and both margins 0.5, -0.3 becomes 0 and 127.3 becomes 127, while 127.8
    // becomes -1, which add() rejects.
    if (line < 0.0 && line >= -before)
        line = 0.0;
    else if (after > 0.0 && line > last)
        line = line <= last + after ? last : -1.0;
    return add(column, row, line, sample);
}

bool ScanTableBuilder::addMirrored(int column, int row, double line, double sample)
{
    if (!lineInFrame(line) || !inFrame(sample, m_tables.m_numSamples))
        return false;
    const double whole = std::floor(line);
    const int weight = static_cast<int>(255.0 - (line - whole) * 255.0);
    record(column, row, m_tables.m_numLines - 1 - static_cast<int>(whole), weight, sample);
    return true;
}

bool ScanTableBuilder::addSplit(int column, int row, int baseLine, int lineWeight, double sample)
{
    if (baseLine < 0 || baseLine >= m_tables.m_numLines || !inFrame(sample, m_tables.m_numSamples))
        return false;
    record(column, row, baseLine, lineWeight, sample);
    return true;
}

void ScanTableBuilder::record(int column, int row, int baseLine, int lineWeight, double sample)
{
    // Independent minimum and maximum: a pixel that opens the box on the
    // left may also be the right-most one.
    m_left = std::min(m_left, column);
    m_right = std::max(m_right, column);
    m_top = std::min(m_top, row);
    m_bottom = std::max(m_bottom, row);

    // Columns 10, 11, 12 and 15 of one row make two runs, of lengths 3 and 1.
    const bool continuesRun = !m_runs.empty() && m_runs.back().y == row && m_runs.back().x + m_runs.back().length == column;
    if (continuesRun)
        ++m_runs.back().length;
    else
        m_runs.push_back(ScanRun{static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row), 1});

    const std::uint32_t k = m_tables.m_pixelCount++;
    const int baseSample = static_cast<int>(sample);
    auto* index = reinterpret_cast<std::uint32_t*>(m_tables.m_pixelIndex.Ptr());
    // The padded frame has two lines and two samples of border before the first real one.
    index[k] = static_cast<std::uint32_t>((baseLine + 2) * m_tables.paddedStride() + baseSample + 2);
    std::uint8_t* weights = m_tables.m_pixelWeights.Ptr() + 2 * std::size_t(k);
    weights[0] = static_cast<std::uint8_t>(weightOf(sample));
    weights[1] = static_cast<std::uint8_t>(lineWeight);
    m_tables.m_mask.Ptr()[std::size_t(row) * m_tables.m_width + column] = 255;
}

bool ScanTableBuilder::finish()
{
    m_tables.m_runCount = static_cast<std::int32_t>(m_runs.size());
    // No valid pixel is a success, with no run block kept.
    if (m_runs.empty()) {
        m_tables.m_runs.Free();
        return true;
    }
    const auto bytes = static_cast<unsigned>(m_runs.size() * sizeof(ScanRun));
    if (!m_tables.m_runs.Alloc(bytes, 0))
        return false;
    std::memcpy(m_tables.m_runs.Ptr(), m_runs.data(), bytes);
    return true;
}
