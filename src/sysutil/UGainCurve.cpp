#include "sysutil/UGainCurve.h"

#include "platform/WideFormat.h"
#include "sysutil/UTextForm.h"

#include <cmath>
#include <cstdint>

namespace {

// The cubic Hermite basis at s: weights of start point, start tangent, end
// point and end tangent.
struct HermiteWeights {
    double p0;
    double t0;
    double p1;
    double t1;

    double apply(double start, double startTangent, double end, double endTangent) const
    {
        return p0 * start + t0 * startTangent + p1 * end + t1 * endTangent;
    }
};

HermiteWeights positionWeights(double s)
{
    return {(2 * s + 1) * (s - 1) * (s - 1), s * (s - 1) * (s - 1), (3 - 2 * s) * s * s, s * s * (s - 1)};
}

HermiteWeights slopeWeights(double s)
{
    return {6 * s * s - 6 * s, 3 * s * s - 4 * s + 1, 6 * s - 6 * s * s, 3 * s * s - 2 * s};
}

// The weights at a segment's start. The slope weights pick the end point's x
// rather than the derivative at 0: the first Newton step of a segment uses
// it, and the sampled gain curves depend on that step.
const HermiteWeights kResetPosition{1, 0, 0, 0};
const HermiteWeights kResetSlope{0, 0, 1, 0};

}  // namespace

UGainCurve::UGainCurve(int value)
{
    points.fill(value);
}

UGainCurve::UGainCurve(const UGainCurve& other) = default;

UGainCurve::UGainCurve(const std::wstring& text) : UGainCurve(0)
{
    const auto members = UTextForm::readMembers(text, L"[GC]", kPointCount);
    for (std::size_t k = 0; k < members.size(); ++k)
        points[k] = members[k];
}

UGainCurve& UGainCurve::operator=(const UGainCurve& other) = default;
bool UGainCurve::operator==(const UGainCurve& other) const { return points == other.points; }
bool UGainCurve::operator!=(const UGainCurve& other) const { return !(*this == other); }

void UGainCurve::Interpolate(std::vector<double>& values, int minimum, int maximum, int count) const
{
    values.clear();
    if (count <= 0)
        return;
    values.reserve(static_cast<std::size_t>(count));

    constexpr int last = kPointCount - 1;
    double x[kPointCount];
    double y[kPointCount];
    const std::int64_t range = static_cast<std::int64_t>(maximum) - minimum;
    for (int k = 0; k < kPointCount; ++k) {
        y[k] = static_cast<double>(points[k] * range) / 255.0 + minimum;
        x[k] = static_cast<double>(static_cast<std::int64_t>(k) * count) / 7.0;
    }
    double tx[kPointCount] = {};
    double ty[kPointCount] = {};
    for (int j = 1; j < last; ++j) {
        tx[j] = (x[j + 1] - x[j - 1]) / 2;
        ty[j] = (y[j + 1] - y[j - 1]) / 2;
    }

    int k = 0;
    double s = 0;
    HermiteWeights w = kResetPosition;
    HermiteWeights dw = kResetSlope;
    for (int i = 0; i < count; ++i) {
        const double a = i;
        if (k <= last - 2 && a >= x[k + 1]) {
            ++k;
            s = 0;
            w = kResetPosition;
            dw = kResetSlope;
        }
        double px = w.apply(x[k], tx[k], x[k + 1], tx[k + 1]);
        double slope = dw.apply(x[k], tx[k], x[k + 1], tx[k + 1]);
        for (int step = 0; step < 10 && std::fabs(px - a) > 0.001; ++step) {
            s += (a - px) / slope;
            w = positionWeights(s);
            dw = slopeWeights(s);
            px = w.apply(x[k], tx[k], x[k + 1], tx[k + 1]);
            slope = dw.apply(x[k], tx[k], x[k + 1], tx[k + 1]);
        }
        values.push_back(w.apply(y[k], ty[k], y[k + 1], ty[k + 1]));
    }
}

std::wstring UGainCurve::ToString() const
{
    return platform::wformat(L"[GC] %d, %d, %d, %d, %d, %d, %d, %d", points[0], points[1], points[2], points[3],
                             points[4], points[5], points[6], points[7]);
}
