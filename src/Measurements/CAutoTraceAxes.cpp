// The geometry of the traced boundary: its long and short axes, its
// circumference and area, the placeholder ellipse, and reshaping the
// boundary near the pointer.
#include "Measurements/CAutoTrace.h"

#include "sysutil/CardinalSpline.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr const char* kAutoTraceAxesSource = "src/Measurements/AutoTrace";

kvzLogger::kvzLogHelper traceLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(kAutoTraceAxesSource, function, line, kvzLogger::LOG_TRACE, 0);
}

std::int64_t squaredDistance(const UPoint& a, const UPoint& b)
{
    // Widened before subtracting, so that neither the difference nor the squares overflow an int:
    // 70000 squared is already 4,900,000,000. Comparing squares gives the same order as comparing
    // distances and saves the root.
    const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
    const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
    return dx * dx + dy * dy;
}

int wrap(int index, int count)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 with a
    // count of 512 gives -1, then 511. The count must not be 0.
    return ((index % count) + count) % count;
}

// The boundary index whose direction from origin comes nearest to a right
// angle with the axis, on the axis's forward side; of equal ones the later.
int nearestToRightAngle(const std::vector<UPoint>& points, const UPoint& origin, const UPoint& axis)
{
    const double axisLength = std::hypot(static_cast<double>(axis.x), static_cast<double>(axis.y));
    int choice = 0;
    double bestDeviation = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::int64_t vx = static_cast<std::int64_t>(points[i].x) - origin.x;
        const std::int64_t vy = static_cast<std::int64_t>(points[i].y) - origin.y;
        const double norm = std::hypot(static_cast<double>(vx), static_cast<double>(vy)) * axisLength;
        const auto dot = static_cast<double>(vx * axis.x + vy * axis.y);
        // Rounding can put the cosine just past one: clamped, it never gives a NaN angle.
        const double angle = norm == 0 ? 0 : std::acos(std::clamp(dot / norm, -1.0, 1.0));
        const double deviation = std::abs(angle - std::numbers::pi / 2);
        if (i == 0) {
            bestDeviation = deviation;
        } else if (deviation <= bestDeviation && angle <= std::numbers::pi / 2) {
            // Closeness alone is not enough here. With a best deviation of 5 degrees, a point at
            // 88 degrees is taken, while one at 91 is refused although it is closer to the right
            // angle.
            choice = static_cast<int>(i);
            bestDeviation = deviation;
        }
    }
    return choice;
}

} // namespace

void CAutoTrace::setAxes(int a, int b)
{
    m_longAxisPts = {m_boundaryPts[a], m_boundaryPts[b]};
    int first = 0;
    int second = 0;
    // The indices go in swapped, which makes the axis direction run from B(a) to B(b). The forward
    // side in the search for the short axis is therefore the side of B(b).
    CalMinorAxisPoint(b, a, first, second);
    m_shortAxisPts = {m_boundaryPts[first], m_boundaryPts[second]};
    m_shortAxisVal = CalcDistance(m_shortAxisPts[0], m_shortAxisPts[1]);
    m_longAxisVal = CalcDistance(m_longAxisPts[0], m_longAxisPts[1]);
}

template <typename Search>
bool CAutoTrace::timedAxes(HiResTimer& timer, const char* function, Search search)
{
    if (m_boundaryPts.empty())
        return false;
    timer.start();
    m_longAxisPts.clear();
    m_shortAxisPts.clear();
    const int count = static_cast<int>(m_boundaryPts.size());
    // The search may leave both ends at 0, as it does for a single point, where half is 0 and no
    // loop runs. Both axes then shrink to that point.
    int a = 0;
    int b = 0;
    search(count, count / 2, a, b);
    setAxes(a, b);
    timer.end();
    traceLog(function, __LINE__)(L" CalcAxes %lfmsec %lfmsec\n", timer.getAvgTime(), timer.getLastTime());
    return true;
}

bool CAutoTrace::CalcAxesValue2()
{
    return timedAxes(m_axesTimer, "CAutoTrace::CalcAxesValue2", [this](int count, int half, int& a, int& b) {
        std::int64_t best = 0;
        // One end is taken from the first half of the indices and the other from round the whole
        // ring. With 8 points, i = 3 and j = 6 give k = 9 % 8 = 1. The work grows with the square
        // of the count: 512 points take 256 * 510 = 130,560 comparisons. Of equally long pairs the
        // first one found stays.
        for (int i = 0; i < half; ++i) {
            for (int j = 1; j <= 2 * half - 2; ++j) {
                const int k = (i + j) % count;
                const std::int64_t d = squaredDistance(m_boundaryPts[i], m_boundaryPts[k]);
                if (d > best && k != i) {
                    best = d;
                    a = i;
                    b = k;
                }
            }
        }
    });
}

bool CAutoTrace::CalcAxesValue3()
{
    return timedAxes(m_coarseAxesTimer, "CAutoTrace::CalcAxesValue3", [this](int count, int half, int& a, int& b) {
        std::int64_t best = 0;
        // Only pairs half the ring apart are compared, which is far cheaper than CalcAxesValue2:
        // 512 points take 256 comparisons here and 103 in the refinement. End a is then fixed and
        // only b still moves.
        for (int i = 0; i < half; ++i) {
            const int k = (half + i) % count;
            const std::int64_t d = squaredDistance(m_boundaryPts[i], m_boundaryPts[k]);
            if (d > best) {
                best = d;
                a = i;
                b = k;
            }
        }
        // Refined around the coarse end in steps of 5, from the end found so far.
        for (int offset = -half; offset < half; offset += 5) {
            const int k = wrap(b + offset, count);
            const std::int64_t d = squaredDistance(m_boundaryPts[a], m_boundaryPts[k]);
            if (d > best) {
                best = d;
                b = k;
            }
        }
    });
}

bool CAutoTrace::CalcAxesValue()
{
    if (m_boundaryPts.empty())
        return false;
    m_longAxisPts.clear();
    m_shortAxisPts.clear();
    const int count = static_cast<int>(m_boundaryPts.size());
    const int half = count / 2;
    const int tune = m_distanceTuneIndex;
    std::int64_t best = 0;
    int a = 0;
    for (int i = 0; i < half; ++i) {
        // The tuning index shifts the partner away from the opposite point: with 100 points and an
        // index of 3, point 10 is paired with 10 + 50 + 3 = 63. The index may be negative, hence
        // wrap. The call to setAxes below must use the same sum, or it would measure another pair
        // than the one chosen.
        const std::int64_t d = squaredDistance(m_boundaryPts[i], m_boundaryPts[wrap(tune + half + i, count)]);
        if (d > best) {
            best = d;
            a = i;
        }
    }
    setAxes(a, wrap(a + tune + half, count));
    traceLog("CAutoTrace::CalcAxesValue", __LINE__)(L"m_distanceTuneIndex %d m_longAxisVal %f\n", tune,
                                                   m_longAxisVal.getValue());
    return true;
}

void CAutoTrace::CalMinorAxisPoint(int index, int idx, int& first, int& second) const
{
    const UPoint p = m_boundaryPts[index];
    const UPoint q = m_boundaryPts[idx];
    UPoint centre;
    // Equal x values are handled apart because the slope would divide by zero.
    if (p.x == q.x) {
        centre = UPoint(p.x, (p.y + q.y) / 2);
    } else if (p.y == q.y) {
        centre = UPoint((p.x + q.x) / 2, p.y);
    } else {
        const double slope = static_cast<double>(p.y - q.y) / (p.x - q.x);
        const double squared = static_cast<double>(q.y - p.y) * (q.y - p.y) + static_cast<double>(q.x - p.x) * (q.x - p.x);
        // This works out as half the horizontal distance between the ends. For p (100, 50) and q
        // (20, 10) the slope is 0.5 and squared is 8000, so h is the root of 8000 / 5, which is
        // 40. Since 20 - 40 lies outside the axis, x becomes 60, and y becomes 10 + 40 * 0.5 = 30.
        const int h = static_cast<int>(std::sqrt(squared / ((slope * slope + 1) * 4)));
        centre.x = q.x - h;
        if (centre.x < std::min(p.x, q.x) || centre.x > std::max(p.x, q.x))
            centre.x = q.x + h;
        centre.y = q.y + static_cast<int>((centre.x - q.x) * slope);
        // On a very steep or flat axis the integer step can round to nothing and leave the centre
        // level with q. For p (21, 90) and q (20, 10), h is 0 and y would stay 10; the mean gives
        // 50.
        if (centre.x == q.x || centre.y == q.y)
            centre.y = (p.y + q.y) / 2;
    }
    traceLog("CAutoTrace::CalMinorAxisPoint", __LINE__)(L"new center (%d %d)\n", centre.x, centre.y);
    const UPoint axis(p.x - q.x, p.y - q.y);
    first = nearestToRightAngle(m_boundaryPts, centre, axis);
    // The second end is sought from the first end, not from the centre, so the short axis crosses
    // the long one as squarely as the boundary points allow.
    second = nearestToRightAngle(m_boundaryPts, m_boundaryPts[first], axis);
}

bool CAutoTrace::CalcAreaCircValues()
{
    if (m_boundaryPts.empty())
        return false;
    m_circumferenceVal = CalcCircumference(m_boundaryPts, true);
    m_areaVal = CalcArea(m_boundaryPts);
    return true;
}

void CAutoTrace::CreateDummyBoundary(double a, double b)
{
    constexpr int kPoints = 512;
    for (int n = 0; n < kPoints; ++n) {
        const double u = 0.01 + n * 2 * std::numbers::pi / kPoints;
        // The points are appended, so the ellipse stands alone only if the boundary was empty
        // before. The cast cuts towards the seed: with a = 30 the first x offset is 79, not 80.
        // The last step stops short of a full turn, so the first point is not repeated.
        m_boundaryPts.emplace_back(m_seedPos.x + static_cast<int>(std::cos(u) * (a + 50)),
                                   m_seedPos.y + static_cast<int>(std::sin(u) * (b + 50)));
    }
}

void CAutoTrace::EnableEditing(bool on, const UPoint& point)
{
    if (!on) {
        m_editPts.clear();
        m_boundaryLength = 0;
        return;
    }
    // The copy is the starting shape for the whole edit. The nearest point found here stays the
    // anchor until editing is switched off, however far the pointer then travels.
    m_editPts = m_boundaryPts;
    m_editIndex = 0;
    for (std::size_t n = 1; n < m_editPts.size(); ++n)
        if (squaredDistance(m_editPts[n], point) < squaredDistance(m_editPts[m_editIndex], point))
            m_editIndex = static_cast<int>(n);
    m_boundaryLength = 0;
    for (std::size_t n = 1; n < m_editPts.size(); ++n)
        m_boundaryLength += static_cast<float>(std::sqrt(static_cast<double>(squaredDistance(m_editPts[n - 1], m_editPts[n]))));
}

unsigned CAutoTrace::FindPointByDistance(const std::vector<UPoint>& points, unsigned index, int limit, int step,
                                         int& last) const
{
    last = static_cast<int>(index);
    const int count = static_cast<int>(points.size());
    if (count == 0)
        return index;
    const int start = static_cast<int>(index);
    // The limit is a squared distance. The walk goes round the ring until a point lies beyond it;
    // back at the start it answers the start index, and last then holds the last point passed that
    // does not coincide with the start.
    for (int k = wrap(start + step, count); k != start; k = wrap(k + step, count)) {
        const std::int64_t d = squaredDistance(points[k], points[start]);
        if (d > limit)
            return static_cast<unsigned>(k);
        if (d != 0)
            last = k;
    }
    return index;
}

void CAutoTrace::EditTrace(const UPoint& point)
{
    if (!isValid() || m_boundaryPts.size() < 4)
        return;
    if (m_editPts.empty())
        EnableEditing(true, point);
    const std::vector<UPoint>& edit = m_editPts;
    const int count = static_cast<int>(edit.size());
    const int anchor = m_editIndex;
    // Also a squared distance. A boundary 140 long allows 19600 / 14 = 1400, about 37 pixels. A
    // pointer 20 pixels from the anchor lowers that to 400, so a small drag reshapes only a short
    // section.
    const auto fromLength = static_cast<std::int64_t>(m_boundaryLength * m_boundaryLength / 14.0f);
    const int radius = static_cast<int>(std::min(fromLength, squaredDistance(point, edit[anchor])));

    // The end of the section on one side, and the control point beyond it.
    struct Side {
        int end;
        bool moved;
        UPoint outer;
    };
    const auto side = [&](int step) {
        int last = 0;
        int end = static_cast<int>(FindPointByDistance(edit, static_cast<unsigned>(anchor), radius, step, last));
        // No point lies beyond the radius, so the section runs to the last distinct point on this
        // side. It stays at the anchor only if all points coincide.
        if (end == anchor)
            end = last;
        Side found{end, end != anchor, UPoint(0, 0)};
        if (found.moved) {
            int beyondLast = 0;
            const int beyond = static_cast<int>(FindPointByDistance(edit, static_cast<unsigned>(end), radius, step, beyondLast));
            if (beyond != end)
                found.outer = edit[beyond];
            else if (beyondLast != end)
                found.outer = edit[beyondLast];
        }
        return found;
    };
    const Side back = side(-1);
    const Side ahead = side(+1);
    UPoint controls[7] = {};
    // The pointer is the middle control point. On either side follow the midpoint towards the
    // section's end, the end itself and a point beyond it, so that the curve takes the
    // neighbouring boundary into account.
    controls[3] = point;
    if (back.moved) {
        controls[0] = back.outer;
        controls[1] = edit[back.end];
        controls[2] = UPoint((edit[back.end].x + point.x) / 2, (edit[back.end].y + point.y) / 2);
    }
    if (ahead.moved) {
        controls[4] = UPoint((edit[ahead.end].x + point.x) / 2, (edit[ahead.end].y + point.y) / 2);
        controls[5] = edit[ahead.end];
        controls[6] = ahead.outer;
    }
    const int i1 = back.end;
    const int i2 = ahead.end;
    // A section across index 0 is counted round the ring: with 100 points, i1 = 95 and i2 = 6 give
    // 100 - 95 + 6 = 11. A spline of exactly this many points keeps the boundary's count
    // unchanged.
    const int wanted = i1 < i2 ? i2 - i1 : count - i1 + i2;
    std::vector<UPoint> spline;
    CardinalSpline::Interpolate(controls, 7, 0.5f, spline, static_cast<unsigned>(wanted));
    // Coinciding control points give no curve: a section long enough for
    // one stays as it was rather than being cut out of the boundary.
    if (wanted >= 4 && spline.size() != static_cast<std::size_t>(wanted)) {
        // This restores the shape from the start of the edit, so what earlier pointer positions
        // had changed is dropped too.
        m_boundaryPts = edit;
        return;
    }
    std::vector<UPoint> shaped;
    shaped.reserve(static_cast<std::size_t>(count));
    if (i1 < i2) {
        // The spline stands in for i1 up to the point before i2; the point at i2 itself is kept.
        shaped.assign(edit.begin(), edit.begin() + i1);
        shaped.insert(shaped.end(), spline.begin(), spline.end());
        shaped.insert(shaped.end(), edit.begin() + i2, edit.end());
    } else {
        // Here the ring begins with the new section, so its indices no longer match those of the
        // copy. Later moves are unaffected, as they read the copy and its anchor.
        shaped = spline;
        shaped.insert(shaped.end(), edit.begin() + i2, edit.begin() + i1);
    }
    m_boundaryPts = std::move(shaped);
}
