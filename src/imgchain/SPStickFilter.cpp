/*
 * Builds the set of line-shaped sticks for a kernel and hands it to the filter object that does
 * the work on the pixels. Both Initialize() forms end in Setup(), which stores the parameters,
 * rebuilds the sticks and then sets up the filter; Apply() refuses to run while the object is not
 * valid.
 */
#include "imgchain/SPStickFilter.h"

#include <algorithm>
#include <cstdlib>

SPStickFilter::SPStickFilter(const SPStickFilter& other)
{
    *this = other;
}

SPStickFilter& SPStickFilter::operator=(const SPStickFilter& other)
{
    if (this != &other) {
        // A valid source is copied by building the sticks and the filter again from its
        // parameters; otherwise only the parameters are taken over and the sticks are dropped.
        if (other.IsValid())
            Initialize(&other);
        else {
            DeleteSticks();
            m_rows = other.m_rows;
            m_columns = other.m_columns;
            m_resultWindow = other.m_resultWindow;
            m_method = other.m_method;
            m_scaleFactor = other.m_scaleFactor;
        }
    }
    return *this;
}

void SPStickFilter::Initialize(int rows, int columns, int resultWindow, int method, int scaleFactor)
{
    rows = std::max(rows, 3);
    columns = std::max(columns, 1);
    // The lower limit is applied last and wins: 9 rows, 5 columns and window 7 give 5, but a
    // single column still gives 3.
    resultWindow = std::max(std::min(std::min(resultWindow, rows), columns), 3);
    Setup(rows, columns, resultWindow, method, scaleFactor);
}

void SPStickFilter::Initialize(const SPStickFilter* other)
{
    if (other)
        Setup(other->m_rows, other->m_columns, other->m_resultWindow, other->m_method, other->m_scaleFactor);
}

void SPStickFilter::Setup(int rows, int columns, int resultWindow, int method, int scaleFactor)
{
    m_rows = rows;
    m_columns = columns;
    m_resultWindow = resultWindow;
    m_method = method;
    m_scaleFactor = scaleFactor;
    // A kernel beyond the limit gets no sticks, and the filter is then initialised with a count of
    // 0.
    if (rows > MaxKernelSide || columns > MaxKernelSide)
        DeleteSticks();
    else
        BuildSticks(rows, columns);
    m_filter.Init(rows, columns, resultWindow, method, scaleFactor, m_sticks.data(), int(m_sticks.size()));
}

bool SPStickFilter::Apply(const unsigned char* input, unsigned char* output, int rows, int rowLength, int fill)
{
    return IsValid() && m_filter.Filter(input, output, rows, rowLength, fill);
}

void SPStickFilter::DeleteSticks()
{
    m_sticks.clear();
}

// Every stick joins two opposite points of the kernel's border through the
// centre, going round from the horizontal.
bool SPStickFilter::BuildSticks(int rows, int columns)
{
    DeleteSticks();
    // At least 1, so that a kernel of one column still yields sticks with distinct ends.
    const int hc = std::max(columns / 2, 1);
    const int hr = std::max(rows / 2, 1);
    const auto add = [this](int x0, int y0, int x1, int y1) {
        spStickInfo stick;
        GetBresenhamLine(x0, y0, x1, y1, stick.m_columnOffsets, stick.m_rowOffsets, stick.m_numPoints);
        m_sticks.push_back(std::move(stick));
    };
    // Each direction occurs once, since a stick covers two opposite border points. In total there
    // are 2 * hr + 2 * hc sticks: a 5 x 5 kernel has 16 border points and gets 8.
    add(-hc, 0, hc, 0);
    for (int k = 1; k <= hr - 1; ++k)
        add(-hc, k, hc, -k);
    add(-hc, hr, hc, -hr);
    // Stops at column -1, because the vertical stick is added on its own next.
    for (int t = 0; t <= hc - 2; ++t)
        add(-(hc - 1) + t, hr, hc - 1 - t, -hr);
    add(0, -hr, 0, hr);
    for (int t = 1; t <= hc - 1; ++t)
        add(-t, -hr, t, hr);
    add(-hc, -hr, hc, hr);
    for (int t = 0; t <= hr - 2; ++t)
        add(-hc, -(hr - 1) + t, hc, hr - 1 - t);
    return true;
}

void SPStickFilter::GetBresenhamLine(int x0, int y0, int x1, int y1, std::vector<int>& columnOffsets,
                                     std::vector<int>& rowOffsets, int& numPoints)
{
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 <= x1 ? 1 : -1;
    const int sy = y0 <= y1 ? 1 : -1;
    // Both end points count, hence the extra one.
    numPoints = std::max(dx, dy) + 1;
    columnOffsets.resize(std::size_t(numPoints));
    rowOffsets.resize(std::size_t(numPoints));

    // The major axis steps every point, the minor one when the error says so.
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    int x = x0;
    int y = y0;
    // From (-2, 1) to (2, -1) major is 4, minor 2 and e starts at 0. A tie does not step the minor
    // axis, so the points are (-2, 1), (-1, 1), (0, 0), (1, 0) and (2, -1).
    int e = 2 * minor - major;
    for (int i = 0; i < numPoints; ++i) {
        columnOffsets[std::size_t(i)] = x;
        rowOffsets[std::size_t(i)] = y;
        int& majorPos = xMajor ? x : y;
        int& minorPos = xMajor ? y : x;
        majorPos += xMajor ? sx : sy;
        if (e > 0) {
            minorPos += xMajor ? sy : sx;
            e += 2 * minor - 2 * major;
        } else {
            e += 2 * minor;
        }
    }
}
