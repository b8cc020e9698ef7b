/*
 * Builds and reshapes a list of integer points from lines, power segments, percentages or a curve.
 * The Create methods replace the points, while the Add methods append, so a function can be
 * assembled segment by segment in call order. Resampling, copying to a length and setting the last
 * point then work on whatever list is there. Most arithmetic is cut towards zero when stored; only
 * Resample rounds its interpolated steps.
 */
#include "seqbuild/DynamicReceptionFunction.h"

#include "seqbuild/DumpFile.h"
#include "sysutil/UCurve.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

DynamicReceptionFunction::DynamicReceptionFunction(const DynamicReceptionFunction& other)
    : KvzStateDumper()
    , m_points(other.m_points)
{
}

DynamicReceptionFunction::DynamicReceptionFunction(const DynamicReceptionFunction* other)
{
    if (other)
        m_points = other->m_points;
}

DynamicReceptionFunction::DynamicReceptionFunction(std::vector<int32_t> points)
    : m_points(std::move(points))
{
}

DynamicReceptionFunction& DynamicReceptionFunction::operator=(const DynamicReceptionFunction& other)
{
    m_points = other.m_points;
    return *this;
}

// Both ends are included, so count points span count - 1 intervals: 0 to 10 in 4 points gives 0,
// 3, 6, 10. A single point takes from, which also avoids dividing by zero.
void DynamicReceptionFunction::appendLinear(std::vector<int32_t>& points, int from, int to, int count)
{
    if (count <= 0)
        return;
    if (count == 1) {
        points.push_back(from);
        return;
    }
    // 64 bits keep both the difference and its product with i from overflowing int.
    const int64_t span = int64_t{to} - from;
    for (int i = 0; i < count; ++i)
        points.push_back(static_cast<int32_t>(from + i * span / (count - 1)));
}

void DynamicReceptionFunction::CreateLinear(int from, int to, int count)
{
    m_points.clear();
    appendLinear(m_points, from, to, count);
}

void DynamicReceptionFunction::AddLinearSegment(int from, int to, int count)
{
    appendLinear(m_points, from, to, count);
}

void DynamicReceptionFunction::CreateFromPoints(const int* percents, int from, int to, int count, int, int)
{
    m_points.clear();
    const int64_t span = int64_t{to} - from;
    for (int i = 0; i < count; ++i)
        m_points.push_back(static_cast<int32_t>(from + percents[i] * span / 100));
}

std::vector<int32_t> DynamicReceptionFunction::curveSamples(const UCurve& curve, int from, int to, int count,
                                                            int samples)
{
    std::vector<int32_t> values;
    // The curve is scaled to width count and height to - from, whatever number of samples is
    // taken, so fewer samples cut the curve off instead of squeezing it.
    for (int x = 0; x < samples; ++x)
        values.push_back(std::max(0, static_cast<int>(curve.GetHeightAtX(count, to - from, x)) + from));
    return values;
}

void DynamicReceptionFunction::CreateFromCurve(const UCurve& curve, int from, int to, int count, int delay)
{
    delay = std::max(delay, 0);
    const int start = static_cast<int>(curve.GetHeightAtX(count, to - from, 0)) + from;
    // With count 100 and delay 10, ten start values are followed by the samples at x = 0 to 89, so
    // the curve's last ten are dropped.
    m_points.assign(static_cast<size_t>(delay), start);
    // The delayed samples still follow the curve over the whole width.
    const std::vector<int32_t> samples = curveSamples(curve, from, to, count, count - delay);
    m_points.insert(m_points.end(), samples.begin(), samples.end());
}

void DynamicReceptionFunction::CreateFromCurveWithDelayAdjustment(const UCurve& curve, int from, int to, int count,
                                                                  int delay)
{
    const std::vector<int32_t> samples = curveSamples(curve, from, to, count, count);
    // The clamp keeps both iterator ranges inside samples. Five samples a b c d e with delay 2
    // become d e a b c.
    delay = std::clamp(delay, 0, std::max(count, 0));
    m_points.assign(samples.end() - delay, samples.end());
    m_points.insert(m_points.end(), samples.begin(), samples.end() - delay);
}

void DynamicReceptionFunction::AddExpSegment(int from, int to, int count, double k)
{
    if (count <= 0)
        return;
    const double e = 1.0 / k;
    // For k = 2 and 4 points, 0 to 100 gives 0, 50, 70, 86. The other branch runs the fraction
    // downwards, so 100 to 0 gives 100, 86, 70, 50; equal ends also go there and give count equal
    // points.
    if (from < to) {
        for (int i = 0; i < count; ++i)
            m_points.push_back(static_cast<int32_t>(std::pow(double(i) / count, e) * (to - from) + from));
    } else {
        for (int m = count; m >= 1; --m)
            m_points.push_back(static_cast<int32_t>(std::pow(double(m) / count, e) * (from - to) + to));
    }
}

void DynamicReceptionFunction::CopyPoints(int count)
{
    // A separate list is filled because each new point is still read from the old one.
    std::vector<int32_t> points;
    for (int i = 0; i < count; ++i)
        points.push_back(m_points.empty() ? 0 : m_points[std::min<size_t>(i, m_points.size() - 1)]);
    m_points = std::move(points);
}

void DynamicReceptionFunction::Resample(int count)
{
    const int c = GetCount();
    if (count <= 0) {
        m_points.clear();
        return;
    }
    if (c == 0) {
        m_points.assign(static_cast<size_t>(count), 0);
        return;
    }
    if (count == c)
        return;
    // The old points are thought of as stretched up times, and every down-th position is kept.
    // Whole ratios are reduced: 3 to 9 points uses 3 and 1, 6 to 3 uses 1 and 2. Otherwise the
    // counts themselves serve, so 3 to 2 points uses 2 and 3.
    int up = count;
    int down = c;
    if (count > c && count % c == 0) {
        up = count / c;
        down = 1;
    } else if (c > count && c % count == 0) {
        up = 1;
        down = c / count;
    }
    const std::vector<int32_t> old = std::move(m_points);
    // A moved-from vector has unspecified contents, so it is cleared before being refilled.
    m_points.clear();
    for (int64_t s = 0; s < int64_t{up} * c; s += down) {
        const int j = static_cast<int>(s / up);
        const int r = static_cast<int>(s % up);
        // Dividing by up - 1 reaches the next old point on the last step of its stretch, and the
        // last old point is held flat: 0, 10, 20 to 9 points gives 0, 5, 10, 10, 15, 20, 20, 20,
        // 20.
        const double slope = (up >= 2 && j < c - 1) ? double(old[j + 1] - old[j]) / (up - 1) : 0.0;
        m_points.push_back(old[j] + sysutil::round(r * slope));
    }
    while (GetCount() < count)
        m_points.push_back(old.back());
}

void DynamicReceptionFunction::SetLastPointTo(const DynamicReceptionFunction* other)
{
    if (m_points.empty())
        return;
    const std::vector<int32_t>& source = other ? other->m_points : m_points;
    if (!source.empty())
        m_points.back() = source.front();
}

int DynamicReceptionFunction::GetMaxToDistance(int distance) const
{
    // Point 0 lies at distance 0, hence the extra one: 250 covers points 0, 1 and 2. A distance of
    // -100 or less covers none.
    const int64_t wanted = distance / 100 + int64_t{1};
    const int64_t n = std::min<int64_t>(wanted, GetCount());
    if (n <= 0)
        return 0;
    const int largest = *std::max_element(m_points.begin(), m_points.begin() + n);
    return std::max(largest, 0);
}

void DynamicReceptionFunction::dump(const std::wstring& folder, const std::wstring& name) const
{
    std::wstring fileName;
    if (!name.empty()) {
        fileName = name + L"_dynamicreceptionfunction_.csv";
    } else {
        wchar_t instance[16];
        // The low 32 bits of the address tell living instances apart.
        std::swprintf(instance, 16, L"%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
        fileName = DumpFile::timeStamp() + L"_dynamicreceptionfunction_" + instance + L".csv";
    }
    const DumpFile::Ptr file = DumpFile::open(DumpFile::path(folder, fileName), "w");
    if (!file)
        return;
    for (int32_t point : m_points)
        std::fprintf(file.get(), "%d,", point);
}

void DynamicReceptionFunction::dump(const std::wstring& folder) const
{
    dump(folder, std::wstring());
}
