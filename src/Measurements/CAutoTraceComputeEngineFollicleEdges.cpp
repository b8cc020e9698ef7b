// The follicle engine's edge strength along the rays and the edge candidates
// it keeps on each ray.

#include "Measurements/CAutoTraceComputeEngineFollicle.h"

#include "sysutil/sysutil.h"
#include "widgets/CPolynomialRegression.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

namespace {

// (value - min) / (max - min) * 255 as the low byte of its integer, the
// pixels never reached included; all 0 when nothing rose anywhere.
void followEdgeBytes(const std::vector<double>& values, double max, double min, std::vector<uint8_t>& out)
{
    out.assign(values.size(), 0);
    if (max == 0 && min == 0)
        return;
    // With one distinct value the divisor would be 0. Dropping min to 0 maps that value to 255: 40
    // / 40 * 255.
    if (max == min)
        min = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double scaled = (values[i] - min) / (max - min) * 255;
        // Out-of-range values wrap like the integer they stand for would.
        const long long whole = std::isfinite(scaled) ? (long long)std::clamp(scaled, -1e15, 1e15) : 0;
        // The mask works on the unsigned form, so negatives wrap from the top. With min 200 and
        // max 455, a pixel left at 127 scales to -73 and is stored as 183.
        out[i] = uint8_t(static_cast<unsigned long long>(whole) & 0xFF);
    }
}

// One sample on a ray. The strength is read from the edge image, while radius and point are
// already multiplied by the caller's scale and so belong to the larger grid.
struct EdgeEntry {
    int strength;
    int radius;
    UPoint point;
};

} // namespace

// Radii and angles are read here as pairs, one radius per ray, so the lists must be equally long.
// Each ray is walked from 1 out to its own radius, in contrast to the overload below, which
// combines every radius with every angle.
bool CAutoTraceComputeEngineFollicle::GenerateEdgeStrengthmap(int size, double angle)
{
    if (m_coarseImg.empty() || m_detailImg.empty() || m_polarRadii.empty() || m_polarAngles.empty()
        || m_polarRadii.size() != m_polarAngles.size())
        return false;
    const int W = width(), H = height();
    // The sampling distances grow with the region: a configured offset of 4 at size 120 becomes 4
    // * 120 / 80 = 6 pixels. The fraction is cut off.
    const int e = int(m_edgeOuterOffset * size / 80.0), d = int(m_edgeInnerOffset * size / 80.0);
    std::vector<double> values(std::size_t(W) * std::size_t(H), 127.0);
    double max = 0, min = 1e9;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    // Slot 0 is the pixel itself. Slots 1 to 5 sample the coarse image, two outward and three
    // inward, and slots 6 to 10 do the same for the detail image at its own distance.
    const int offsets[11] = {0, e, 2 * e, -e, -2 * e, -3 * e, d, 2 * d, -d, -2 * d, -3 * d};
    for (std::size_t i = 0; i < m_polarAngles.size(); ++i) {
        const double cosPhi = std::cos(m_polarAngles[i]), sinPhi = std::sin(m_polarAngles[i]);
        // These are the angle sums written out, cos(phi + angle) and sin(phi + angle). They turn a
        // ray given in the ellipse's own axes into image direction.
        const double dx = cosPhi * cosA - sinPhi * sinA, dy = sinPhi * cosA + cosPhi * sinA;
        for (int j = 1; j <= m_polarRadii[i]; ++j) {
            std::size_t at[11];
            bool usable = true;
            // A pixel is scored only if all eleven samples lie inside the image. Close to the seed
            // the inward offsets make rho negative, and those samples fall on the far side of it.
            for (int s = 0; s < 11 && usable; ++s) {
                const double rho = j + offsets[s];
                const int x = int(rho * dx + m_workSeed.x), y = int(rho * dy + m_workSeed.y);
                usable = x >= 0 && y >= 0 && x < W && y < H;
                at[s] = std::size_t(y) * std::size_t(W) + std::size_t(x);
            }
            if (!usable)
                continue;
            const auto C = [&](int s) { return double(m_coarseImg[at[s]]); };
            const auto D = [&](int s) { return double(m_detailImg[at[s]]); };
            // Dark pixels weigh more, so among equal steps the one whose own pixel is darker wins.
            const double w = 255 - C(0);
            // Outer mean minus inner mean: positive where brightness rises outward, negative where
            // it falls, 0 on flat ground.
            const double coarse = (C(0) + C(1) + C(2) - C(3) - C(4) - C(5)) / 3;
            const double detail = (D(0) + D(6) + D(7) - D(8) - D(9) - D(10)) / 3;
            // The coarse image carries four fifths of the result. With C(0) 55, coarse 30 and
            // detail 10, w is 200 and the value is 400 + 4800 = 5200.
            const double value = detail * w * (1 - 0.8) + coarse * w * 0.8;
            // Rays crowd together near the seed and can hit the same pixel. The last value stays,
            // though max and min have also counted the earlier ones.
            values[at[0]] = value;
            max = std::max(max, value);
            min = std::min(min, value);
        }
    }
    followEdgeBytes(values, max, min, m_edgeStrengthImg);
    return true;
}

bool CAutoTraceComputeEngineFollicle::GenerateEdgeStrengthmap(const unsigned char* image, int width, int height,
                                                              const UPoint& seed)
{
    if (m_polarRadii.empty() || m_polarAngles.empty() || !image || width <= 0 || height <= 0)
        return false;
    std::vector<double> values(std::size_t(width) * std::size_t(height), 0.0);
    double max = 0, min = 1e9;
    // The radius is the outer loop, so the trigonometry is worked out once per angle instead of
    // once per sample.
    std::vector<double> cosines(m_polarAngles.size()), sines(m_polarAngles.size());
    for (std::size_t n = 0; n < m_polarAngles.size(); ++n) {
        cosines[n] = std::cos(m_polarAngles[n]);
        sines[n] = std::sin(m_polarAngles[n]);
    }
    const int offsets[6] = {0, 1, 2, -1, -2, -3};
    for (const int r : m_polarRadii) {
        for (std::size_t n = 0; n < m_polarAngles.size(); ++n) {
            std::size_t at[6];
            bool usable = true;
            for (int s = 0; s < 6 && usable; ++s) {
                const double rho = r + offsets[s];
                const double x = std::ceil(rho * cosines[n] - rho * sines[n] + seed.x);
                const double y = std::ceil(rho * sines[n] + rho * cosines[n] + seed.y);
                // The test is made on the doubles, before any cast, so an index is formed only for
                // a point inside the image.
                usable = x >= 0 && y >= 0 && x < width && y < height;
                if (usable)
                    at[s] = std::size_t(y) * std::size_t(width) + std::size_t(x);
            }
            if (!usable)
                continue;
            const auto I = [&](int s) { return double(image[at[s]]); };
            // The absolute value accepts a step in either direction, bright to dark as well as
            // dark to bright, unlike the ray overload above. The weight still favours dark pixels.
            const double value = std::abs((I(0) + I(1) + I(2) - I(3) - I(4) - I(5)) / 3 * (255 - I(0)));
            values[at[0]] = value;
            max = std::max(max, value);
            min = std::min(min, value);
        }
    }
    // The image may be the edge image itself: it has been read through.
    followEdgeBytes(values, max, min, m_edgeStrengthImg);
    return true;
}

bool CAutoTraceComputeEngineFollicle::ExtractEdgeCandidates(const UPoint& seed, int width, int height, double scale)
{
    if (m_edgeStrengthImg.empty() || m_polarRadii.empty() || m_polarAngles.empty()
        || m_edgeStrengthImg.size() < std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)))
        return false;
    // The checks above return before this point, so a failed call leaves the previous candidates
    // in place.
    m_edgeCandidatesRadius.clear();
    m_edgeCandidatesAngle.clear();
    m_edgeCandidatesPoint.clear();
    m_edgeCandidatesStrength.clear();
    struct Output {
        EdgeEntry entry;
        double angle;
    };
    std::vector<Output> output;
    std::deque<EdgeEntry> ray;
    // Only the two ends of the radius list are used, and every whole radius between them is
    // visited. The list is therefore expected to ascend, as GenerateEllipseCoordinates3 builds it.
    const int first = m_polarRadii.front(), last = m_polarRadii.back();
    for (const double phi : m_polarAngles) {
        ray.clear();
        const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
        for (int rho = first; rho <= last; ++rho) {
            const int x = int(rho * cosPhi + seed.x), y = int(rho * sinPhi + seed.y);
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const int v = m_edgeStrengthImg[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (v == 0)
                continue;
            // Candidates are stored at the scale of the target image: with scale 2, radius 15 at
            // (40, 30) becomes radius 30 at (80, 60).
            const EdgeEntry entry{v, int(rho * scale), UPoint(int(x * scale), int(y * scale))};
            // The back holds the strongest, the outermost among equals.
            if (ray.empty() || v < ray.back().strength)
                ray.push_front(entry);
            else
                ray.push_back(entry);
        }
        // A ray without any edge borrows the entry added last, radius and point included, but is
        // filed under its own angle. Rays before the first hit have nothing to borrow and add
        // nothing.
        if (ray.empty() && !output.empty())
            ray.push_back(output.back().entry);
        // Only the back is sure to be the maximum; the rest is not sorted. Strengths 5, 9, 3, 7
        // leave the queue as 7, 3, 5, 9, so the second one taken is 5, the strongest before 9
        // arrived.
        for (int n = 0; n < m_candidatesPerRay && !ray.empty(); ++n) {
            output.push_back({ray.back(), phi});
            ray.pop_back();
        }
    }
    // Stability matters: candidates of one ray share an angle and must keep the order in which
    // they were taken, strongest first.
    std::stable_sort(output.begin(), output.end(), [](const Output& a, const Output& b) { return a.angle < b.angle; });
    // The first two boundary lists are seeded with the raw candidates, so there is something to
    // fall back on before tracking fills them.
    for (std::size_t pass = 0; pass < 2 && pass < m_modelBoundaries.size(); ++pass)
        m_modelBoundaries[pass].clear();
    for (const Output& o : output) {
        m_edgeCandidatesRadius.push_back(o.entry.radius);
        m_edgeCandidatesAngle.push_back(o.angle);
        m_edgeCandidatesPoint.push_back(o.entry.point);
        m_edgeCandidatesStrength.push_back(o.entry.strength);
        // The tracker's fallback is in image points.
        const UPoint image = m_candidatesTransposed ? UPoint(o.entry.point.y, o.entry.point.x) : o.entry.point;
        for (std::size_t pass = 0; pass < 2 && pass < m_modelBoundaries.size(); ++pass)
            m_modelBoundaries[pass].push_back(image);
    }
    // True means that the search ran, not that it found anything. trackInto tests for an empty
    // list itself.
    return true;
}

// Fits radius as a polynomial of angle and measures how far each candidate lies from the curve. An
// empty list returns false and leaves the outputs alone.
bool CAutoTraceComputeEngineFollicle::candidateDeviations(int order, std::vector<double>& fit,
                                                          std::vector<double>& deviation, double& limit) const
{
    const std::size_t n = m_edgeCandidatesRadius.size();
    if (n == 0)
        return false;
    CPolynomialRegression regression;
    for (std::size_t k = 0; k < n; ++k)
        regression.AddItem(m_edgeCandidatesAngle[k], m_edgeCandidatesRadius[k]);
    regression.Compute(order);
    fit.resize(n);
    deviation.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        fit[k] = regression.YLookup(m_edgeCandidatesAngle[k]);
        deviation[k] = std::abs(fit[k] - m_edgeCandidatesRadius[k]);
    }
    const double mean = std::accumulate(deviation.begin(), deviation.end(), 0.0) / double(n);
    double spread = 0;
    for (const double dev : deviation)
        spread += (dev - mean) * (dev - mean);
    // The limit is the mean deviation plus one standard deviation. Deviations 1, 1, 1, 5 have mean
    // 2 and deviation 1.73, so the limit is 3.73 and only the last is an outlier.
    limit = mean + std::sqrt(spread / double(n));
    return true;
}

// The point is derived from the rounded radius, so the radius and point lists stay in step.
// m_workSeed must be the centre the candidate radii are measured from; angle and strength are left
// alone.
void CAutoTraceComputeEngineFollicle::placeCandidate(std::size_t k, double radius)
{
    m_edgeCandidatesRadius[k] = sysutil::round(radius);
    const double r = m_edgeCandidatesRadius[k], a = m_edgeCandidatesAngle[k];
    m_edgeCandidatesPoint[k] = UPoint(sysutil::round(r * std::cos(a) + m_workSeed.x), sysutil::round(r * std::sin(a) + m_workSeed.y));
}

// Moves each outlier straight onto a cubic fit. The fit is complete before any candidate moves, so
// the order of the corrections has no effect.
void CAutoTraceComputeEngineFollicle::SmoothCandidates2()
{
    std::vector<double> fit, deviation;
    double limit = 0;
    if (!candidateDeviations(3, fit, deviation, limit))
        return;
    for (std::size_t k = 0; k < fit.size(); ++k)
        if (deviation[k] > limit)
            placeCandidate(k, fit[k]);
}

// Uses a fifth-order fit, and bridges a run of neighbouring outliers with a line instead of
// following the curve through it.
void CAutoTraceComputeEngineFollicle::SmoothCandidates()
{
    std::vector<double> fit, deviation;
    double limit = 0;
    if (!candidateDeviations(5, fit, deviation, limit))
        return;
    const std::size_t n = fit.size();
    // Every outlier is an outlier of its own run: a run round the whole list
    // has no neighbours to bridge.
    std::size_t k = 0;
    while (k < n) {
        // Written as a negated test so that a deviation that is not a number counts as an inlier
        // and is left where it is.
        if (!(deviation[k] > limit)) {
            ++k;
            continue;
        }
        const std::size_t s = k;
        while (k < n && deviation[k] > limit)
            ++k;
        const std::size_t t = k - 1;
        // The candidates go round a full turn, so the neighbour before the first is the last, and
        // the one after the last is the first.
        const std::size_t p = s == 0 ? n - 1 : s - 1;
        const std::size_t q = (t + 1) % n;
        if (p == t || q == s)
            return;
        // A straight ramp from the fit before the run to the fit after it.
        const double step = (fit[q] - fit[p]) / double(t - s + 2);
        // With fits of 20 before and 28 after a run of three, the step is 8 / 4 = 2 and the
        // candidates move to 22, 24 and 26.
        for (std::size_t i = s; i <= t; ++i)
            placeCandidate(i, fit[p] + step * double(i - s + 1));
    }
}
