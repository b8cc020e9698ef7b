// The follicle engine's region of interest: the dark area around the seed,
// the ellipse fitted to it and the rays laid out from it.

#include "Measurements/CAutoTraceComputeEngineFollicle.h"

#include "Measurements/FollicleEngineLog.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// The direction of the point (b cos t, a sin t) of an ellipse in its own
// axes; for u <= 0 the mirror point across the major axis, of equal radius.
double followEllipseAngle(double u, double v, double rho)
{
    // The guard avoids dividing by a zero radius. asin covers only the right half, and the shift
    // by pi serves the left: (-3, 4) gives 0.93 + 3.14 = 4.07, the direction of (-3, -4).
    double phi = (u == 0 && v == 0) || rho == 0 ? 0.0 : std::asin(v / rho);
    if (u <= 0)
        phi += std::numbers::pi;
    return phi;
}

} // namespace

// Averages ever larger squares around the seed and takes the size at which the mean rises most as
// the edge of the dark area. A seed off the image leaves both outputs as the caller set them.
void CAutoTraceComputeEngineFollicle::EstiROIThresh(const UPoint& seed, int& threshold, int& radius) const
{
    const int W = width(), H = height(), x = seed.x, y = seed.y;
    if (m_coarseImg.empty() || x < 0 || y < 0 || x >= W || y >= H)
        return;
    const int n = std::min(W, H);
    // Measures how far a square can grow before it meets the nearer border. For a side of 100,
    // position 30 gives 31 and position 70 gives 29.
    const auto room = [n](int at, int size) {
        if (at < size / 2)
            return at < n ? at + 1 : n;
        return size - at < n ? size - at - 1 : n;
    };
    const int N = std::min(room(x, W), room(y, H));
    const auto pixel = [&](int column, int row) {
        return column >= 0 && row >= 0 && column < W && row < H ? double(m_coarseImg[std::size_t(row) * W + column]) : 0.0;
    };
    // The room can be 0 for a seed on the last row or column, so at least one slot is kept for the
    // seed's own value.
    std::vector<double> mean(std::size_t(std::max(N, 1)), 0.0), rise(std::size_t(std::max(N - 1, 0)), 0.0);
    mean[0] = pixel(x, y);
    double S = mean[0];
    // Each round adds only the new ring, and the running sum keeps the rest. For k = 2 that is two
    // rows of three and two single pixels, eight added to the one before, divided by 9. Stopping
    // at N - 1 leaves the last slot of each list at 0.
    for (int k = 2; k <= N - 1; ++k) {
        const int h = k - 1;
        for (int c = x - h; c <= x + h; ++c)
            S += pixel(c, y - h) + pixel(c, y + h);
        // The corners were already added with the rows, so the columns leave them out.
        for (int r = y - h + 1; r <= y + h - 1; ++r)
            S += pixel(x - h, r) + pixel(x + h, r);
        mean[std::size_t(k - 1)] = S / double((2 * k - 1) * (2 * k - 1));
        rise[std::size_t(k - 2)] = mean[std::size_t(k - 1)] - mean[std::size_t(k - 2)];
    }
    // The comparison is strict, so the innermost of equal rises wins, and a seed whose
    // surroundings never brighten keeps the caller's radius. Means 20, 22, 40, 45 rise by 2, 18,
    // 5, giving radius 2 and threshold 40.
    double best = 0;
    for (std::size_t i = 0; i < rise.size(); ++i)
        if (rise[i] > best) {
            best = rise[i];
            radius = int(i) + 1;
        }
    if (radius >= 0 && std::size_t(radius) < mean.size())
        threshold = int(mean[std::size_t(radius)]);
}

// Thresholds the coarse image around m_workSeed, labels the dark regions and lays rays over an
// ellipse fitted to one of them. If no region is found, the ray lists stay empty and angle is
// unchanged, but the radius is still returned.
int CAutoTraceComputeEngineFollicle::EstiROIInEllipseCoordinates(double& angle)
{
    m_polarRadii.clear();
    m_polarAngles.clear();
    int threshold = 0, radius = 0;
    EstiROIThresh(m_workSeed, threshold, radius);
    constexpr const char* function = "CAutoTraceComputeEngineFollicle::EstiROIInEllipseCoordinates";
    FollicleEngineLog::at(function, __LINE__)(L"EstiROIInEllipseCoordinates estiThresh %d estiROIRadius %d\n", threshold,
                                              radius);
    // Keeps the threshold within 1 to 255: an estimate of 8 with an offset of -10 becomes 1, so
    // the very darkest pixels still qualify.
    const int t = std::clamp(threshold + m_roiThreshOffset < 2 ? 1 : threshold + m_roiThreshOffset, 1, 255);
    std::vector<uint8_t> mask(m_coarseImg.size());
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = m_coarseImg[i] <= t ? 1 : 0;
    RegionLabeling(mask, width(), height());
    if (m_numLabels > 0) {
        EllipseRegionDescriptor descriptor;
        // Labels start at 2, so this is the first region RegionLabeling came upon.
        CalcRegionProps(2, descriptor);
        FollicleEngineLog::at(function, __LINE__)(L"orientation %lf\n", descriptor.orientation);
        // The orientation is in degrees with y pointing up, while image rows run down, so the sign
        // flips along with the change to radians.
        angle = descriptor.orientation * (-std::numbers::pi / 180);
        GenerateEllipseCoordinates(descriptor, radius, m_polarRadii, m_polarAngles);
    }
    return radius;
}

// Pads the fitted half axes, holds them near the radius found from brightness, then samples the
// outline. The angles are relative to the ellipse's own axes; the rotation is applied later, where
// the rays are walked. Results are appended, so the caller clears the lists first.
void CAutoTraceComputeEngineFollicle::GenerateEllipseCoordinates(const EllipseRegionDescriptor& descriptor,
                                                                 double radius, std::vector<int>& radii,
                                                                 std::vector<double>& angles) const
{
    // Long thin regions get twice the padding.
    const double k = descriptor.eccentricity > 0.9 ? 20 : 10;
    const double s = 1 + m_ellipseMargin;
    double a = (descriptor.minorAxisLength * 0.5 + k) * s;
    double b = (descriptor.majorAxisLength * 0.5 + k) * s;
    const double R = radius;
    constexpr const char* function = "CAutoTraceComputeEngineFollicle::GenerateEllipseCoordinates";
    const auto warn = [](const wchar_t* text) { FollicleEngineLog::at(function, __LINE__, kvzLogger::LOG_WARN)(text); };
    // An axis more than twice the radius suggests the region leaked into its surroundings. With R
    // 30 and s 1.1, a half axis of 80 is cut to 66. With a radius of 0 the ratio is infinite and
    // the axis becomes 0.
    if (b / R > 2) {
        b = 2 * R * s;
        warn(L"**CAutoTraceComputeEngineFollicle::GenerateEllipseCoordinates() warning: possible wrong thresholding, "
             L"reduce majorA size\n");
    }
    if (a / R > 2) {
        a = 2 * R * s;
        warn(L"**GenerateEllipseCoordinates() warning: possible wrong thresholding, reduce minorA size\n");
    }
    // The opposite case, a region that covers too little: with the same R and s, a half axis of 12
    // is raised to 33.
    if (b / R < 0.5) {
        b = R * s;
        warn(L"**GenerateEllipseCoordinates() warning: possible wrong thresholding,  inc majorA size\n");
    }
    if (a / R < 0.5) {
        a = R * s;
        warn(L"**GenerateEllipseCoordinates() warning: possible wrong thresholding, inc minorA size\n");
    }
    // m_angleStep must be above 0, or the loop would never end.
    for (double t = 0; t < 2 * std::numbers::pi; t += m_angleStep) {
        const double u = b * std::cos(t), v = a * std::sin(t), rho = std::sqrt(u * u + v * v);
        radii.push_back(int(rho));
        angles.push_back(followEllipseAngle(u, v, rho));
    }
}

// Takes a descriptor measured on a reduced image and brings it up by scale. It changes the
// caller's centroid and moves m_workSeed onto it, so the rays start from the middle of the region
// and no longer from the original seed. The axis lengths in the descriptor stay unscaled.
void CAutoTraceComputeEngineFollicle::GenerateEllipseCoordinates2(EllipseRegionDescriptor& descriptor, int scale,
                                                                  std::vector<int>& radii,
                                                                  std::vector<double>& angles)
{
    descriptor.centroidX *= scale;
    descriptor.centroidY *= scale;
    m_workSeed = UPoint(descriptor.centroidX, descriptor.centroidY);
    const double theta = descriptor.orientation * (-std::numbers::pi / 180);
    // Half axes are kept to at least five pixels, so a tiny region still gets rays long enough to
    // search.
    const double minor = std::max(descriptor.minorAxisLength * 0.5 * scale, 5.0);
    const double major = std::max(descriptor.majorAxisLength * 0.5 * scale, 5.0);
    const double cosTheta = std::cos(theta), sinTheta = std::sin(theta);
    m_roiEllipse.clear();
    for (double t = 0; t < 2 * std::numbers::pi; t += m_angleStep) {
        const double u = major * std::cos(t), v = minor * std::sin(t), rho = std::sqrt(u * u + v * v);
        const double phi = followEllipseAngle(u, v, rho);
        radii.push_back(sysutil::round(rho));
        angles.push_back(phi);
        const double c = rho * std::cos(phi), s = rho * std::sin(phi);
        // The drawn outline is rotated into the image here, whereas the stored angles stay
        // unrotated and need the caller's angle.
        m_roiEllipse.emplace_back(sysutil::round(c * cosTheta - s * sinTheta + m_workSeed.x),
                                  sysutil::round(c * sinTheta + s * cosTheta + m_workSeed.y));
    }
}

// Lays out a full circular grid in place of an ellipse: every angle of a turn and every radius
// from 3 up. The members are filled first and then copied to the arguments.
void CAutoTraceComputeEngineFollicle::GenerateEllipseCoordinates3(int scale, std::vector<int>& radii,
                                                                  std::vector<double>& angles, int width, int height)
{
    m_polarRadii.clear();
    m_polarAngles.clear();
    for (double a = 0.01; a <= 2 * std::numbers::pi; a += m_angleStep)
        m_polarAngles.push_back(a);
    // For 300 by 200 at scale 2 the limit is 2 * min(300, 200, 350) = 400. Radii beyond the image
    // do no harm, as the samplers skip points outside. A scale of 0 or less leaves no radii.
    const int limit = scale > 0 ? 2 * std::min({width, height, 700 / scale}) : 0;
    for (int r = 3; r <= limit; ++r)
        m_polarRadii.push_back(r);
    radii = m_polarRadii;
    angles = m_polarAngles;
}

// With YCORD, turns a polar point into image coordinates by rotating it through theta and shifting
// it by m_workSeed. The cast drops the fraction, so results move toward zero.
int CAutoTraceComputeEngineFollicle::XCORD(int radius, double cosPhi, double cosTheta, double sinPhi,
                                           double sinTheta) const
{
    return int(radius * cosPhi * cosTheta - radius * sinPhi * sinTheta + m_workSeed.x);
}

int CAutoTraceComputeEngineFollicle::YCORD(int radius, double cosPhi, double cosTheta, double sinPhi,
                                           double sinTheta) const
{
    return int(radius * cosPhi * sinTheta + radius * sinPhi * cosTheta + m_workSeed.y);
}

// Widens the ellipse when the region has hardly changed in size since the previous call. With
// tenths 3, previous size 1000, size 1040 and threshold 0.05, the change of 40 is under 52 and the
// factor is 1.3.
double CAutoTraceComputeEngineFollicle::RoiEnlargement(int size) const
{
    if (m_roiEnlargeTenths != 0 && std::abs(size - m_prevRoiSize) < int(size * m_growthStopThreshold))
        return m_roiEnlargeTenths / 10.0 + 1;
    return 1.0;
}

// Finds the region by growing from the seed instead of by a global threshold. It returns the short
// axis at full size plus 1, or 0 when there is no coarse image or no region.
int CAutoTraceComputeEngineFollicle::EstiROIInEllipseCoordinatesRegionGrowMethod(double& angle)
{
    m_polarRadii.clear();
    m_polarAngles.clear();
    if (m_coarseImg.empty())
        return 0;
    std::vector<int> values;
    int w2 = 0, h2 = 0;
    DecimateImg(2, m_coarseImg.data(), width(), height(), values, w2, h2);
    // The seed must be halved along with the image, since both the growing and the labelling below
    // work in reduced coordinates.
    m_workSeed = UPoint(m_workSeed.x / 2, m_workSeed.y / 2);
    std::vector<uint8_t> bw;
    const int size = GenerateBWMapRegionGrow(values, bw, w2, h2, m_workSeed);
    RegionLabeling(bw, w2, h2);
    if (m_regionPixels.empty() || m_regionPixels.front().empty())
        return 0;
    EllipseRegionDescriptor descriptor;
    CalcRegionProps(2, descriptor);
    FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::EstiROIInEllipseCoordinatesRegionGrowMethod", __LINE__)(
        L"orientation %lf eccentricity %lf ratio %lf\n", descriptor.orientation, descriptor.eccentricity,
        descriptor.majorAxisLength / descriptor.minorAxisLength);
    // Added at half size, so each axis gains ten pixels in the full image, five at either end.
    descriptor.majorAxisLength += 5.0;
    descriptor.minorAxisLength += 5.0;
    angle = descriptor.orientation * (-std::numbers::pi) / 180;
    // Must come before m_prevRoiSize is updated, or the size would be compared with itself and
    // always look settled.
    const double factor = RoiEnlargement(size);
    descriptor.majorAxisLength *= factor;
    descriptor.minorAxisLength *= factor;
    m_prevRoiSize = size;
    GenerateEllipseCoordinates2(descriptor, 2, m_polarRadii, m_polarAngles);
    // The half axis is doubled to undo the reduction, so an enlarged minor axis of 40 gives 41.
    return int(descriptor.minorAxisLength * 0.5 * 2 + 1);
}

// Grows a mask outward from the 3 by 3 block at the seed, taking pixels close to the mean of those
// already in it. It returns the number of marked pixels, the block included, and 0 when the block
// lies wholly outside.
int CAutoTraceComputeEngineFollicle::GenerateBWMapRegionGrow(const std::vector<int>& values, std::vector<uint8_t>& bw,
                                                             int width, int height, UPoint& seed)
{
    bw.assign(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)), 0);
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
    const auto at = [width](int x, int y) { return std::size_t(y) * std::size_t(width) + std::size_t(x); };
    double sum = 0;
    int count = 0;
    std::vector<UPoint> frontier;
    // The seed block is clipped to the image: a seed on its edge reads nothing outside.
    for (int x = seed.x - 1; x <= seed.x + 1; ++x)
        for (int y = seed.y - 1; y <= seed.y + 1; ++y) {
            if (!inside(x, y))
                continue;
            bw[at(x, y)] = 1;
            sum += values[at(x, y)];
            ++count;
            frontier.emplace_back(x, y);
        }
    if (count == 0)
        return 0;
    // A seed block that is not nearly black is allowed a wider spread of brightness.
    const double tolerance = m_growTolerance + (sum / count > 4.0 ? 10 : 0);
    const double stop = m_growthStopThreshold;
    const auto markedAround = [&](int x, int y) {
        int marked = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && inside(x + dx, y + dy) && bw[at(x + dx, y + dy)])
                    ++marked;
        return marked;
    };
    constexpr int kLastPass = 29;
    for (int pass = 1;; ++pass) {
        std::vector<UPoint> next;
        const int countAtStart = count;
        int added = 0;
        // The first ring is taken on brightness alone. Later pixels need two marked neighbours out
        // of eight, which stops growth along threads one pixel wide.
        const int needed = pass == 1 ? 0 : 2;
        for (const UPoint& point : frontier) {
            for (const UPoint& step : {UPoint(-1, 0), UPoint(1, 0), UPoint(0, -1), UPoint(0, 1)}) {
                const int x = point.x + step.x, y = point.y + step.y;
                if (!inside(x, y) || bw[at(x, y)])
                    continue;
                const int value = values[at(x, y)];
                // The mean moves with every pixel accepted, so the order of visits affects the
                // result. With mean 20 and tolerance 12, values 9 to 31 pass.
                if (!(std::abs(value - sum / count) < tolerance) || markedAround(x, y) < needed)
                    continue;
                // Marked at once, so a pixel next to two frontier points is counted a single time.
                bw[at(x, y)] = 1;
                next.emplace_back(x, y);
                sum += value;
                ++count;
                ++added;
            }
        }
        frontier.swap(next);
        // Growth is relative to the size before the pass: 12 pixels added to 9 is 1.33. Growing
        // ends when this falls below the threshold, or at the last pass if it never does.
        const double growth = double(added) / countAtStart;
        if (growth < stop)
            break;
        if (pass == kLastPass) {
            FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::GenerateBWMapRegionGrow", __LINE__)(
                L"nIteration %d growthPercent %4.2lf growthStopThreshold %4.2lf", kLastPass + 1, growth, stop);
            break;
        }
    }
    return count;
}

// Searches a widening window around m_workSeed until it holds a set pixel, then labels every
// region that starts there. Far regions stay unlabelled once a nearer window has found one. A map
// of the wrong size yields no labels.
void CAutoTraceComputeEngineFollicle::RegionLabeling(const std::vector<uint8_t>& bw, int width, int height)
{
    const std::size_t total = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    m_labelImg.assign(total, 0);
    m_numLabels = 0;
    // Labels are bytes: regions past the last byte value stay unlabelled.
    constexpr int kLastLabel = 255;
    int label = 2;
    const auto at = [width](int x, int y) { return std::size_t(y) * std::size_t(width) + std::size_t(x); };
    const int sx = m_workSeed.x, sy = m_workSeed.y;
    std::vector<UPoint> stack;
    for (int r = 3; m_numLabels == 0 && total == bw.size() && total > 0; r += 2) {
        const int x0 = std::max(0, sx - r), x1 = std::min(width - 1, sx + r);
        const int y0 = std::max(0, sy - r), y1 = std::min(height - 1, sy + r);
        // The right and bottom ends are left out as starting points, but the fill itself is bound
        // only by the image, so a region is labelled whole even where it leaves the window.
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) {
                if (!bw[at(x, y)] || m_labelImg[at(x, y)] >= 2 || label > kLastLabel)
                    continue;
                int labelled = 0;
                stack.assign(1, UPoint(x, y));
                // An explicit stack replaces recursion, so a large region cannot exhaust the call
                // stack. A pixel may be pushed several times; the label test on popping drops the
                // repeats. Only the four direct neighbours connect.
                while (!stack.empty()) {
                    const UPoint p = stack.back();
                    stack.pop_back();
                    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height || !bw[at(p.x, p.y)]
                        || m_labelImg[at(p.x, p.y)] >= 2)
                        continue;
                    m_labelImg[at(p.x, p.y)] = uint8_t(label);
                    ++labelled;
                    stack.insert(stack.end(), {UPoint(p.x + 1, p.y), UPoint(p.x, p.y + 1), UPoint(p.x, p.y - 1),
                                               UPoint(p.x - 1, p.y)});
                }
                if (labelled > 0) {
                    ++m_numLabels;
                    // Label and list index differ by two: the third region has label 4 and its
                    // pixels go to slot 2.
                    label = m_numLabels + 2;
                }
            }
        // A window over the whole image has seen every pixel it can: a map
        // with nothing set there has no region, and the search ends.
        if (x0 == 0 && y0 == 0 && x1 == width - 1 && y1 == height - 1)
            break;
    }
    FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::RegionLabeling", __LINE__)(L"RegionLabeling() numLabels %d\n",
                                                                                       m_numLabels);
    m_regionPixels.assign(std::size_t(m_numLabels), {});
    for (int x = 0; x < width && m_numLabels > 0; ++x)
        for (int y = 0; y < height; ++y) {
            const int l = m_labelImg[at(x, y)];
            if (l >= 2 && l <= m_numLabels + 1)
                m_regionPixels[std::size_t(l - 2)].emplace_back(x, y);
        }
}

// Fits an ellipse with the same second moments as the region. An unknown label or empty region
// leaves the descriptor untouched.
void CAutoTraceComputeEngineFollicle::CalcRegionProps(int label, EllipseRegionDescriptor& descriptor) const
{
    const int index = label - 2;
    if (index < 0 || std::size_t(index) >= m_regionPixels.size() || m_regionPixels[std::size_t(index)].empty())
        return;
    const std::vector<UPoint>& points = m_regionPixels[std::size_t(index)];
    const double N = double(points.size());
    double sumX = 0, sumY = 0;
    for (const UPoint& p : points) {
        sumX += p.x;
        sumY += p.y;
    }
    descriptor.centroidX = sysutil::round(sumX / N);
    descriptor.centroidY = sysutil::round(sumY / N);
    double xx = 0, yy = 0, xy = 0;
    for (const UPoint& p : points) {
        // The centroid was rounded to a whole pixel, and the moments are taken about that rounded
        // point. y is negated so that positive angles turn counterclockwise.
        const double dx = p.x - descriptor.centroidX, dy = -(p.y - descriptor.centroidY);
        xx += dx * dx;
        yy += dy * dy;
        xy += dx * dy;
    }
    // 1/12 is the second moment of a pixel one unit wide. It gives even a single pixel a major
    // axis of about 1.15, so the division for the eccentricity never meets zero.
    const double uxx = xx / N + 1.0 / 12, uyy = yy / N + 1.0 / 12, uxy = xy / N;
    const double common = std::sqrt((uxx - uyy) * (uxx - uyy) + 4 * uxy * uxy);
    // Three pixels in a row have uxx 0.75 and uyy 0.083, so common is 0.667. The axes come to 3.46
    // and 1.15, and the eccentricity to 0.94.
    descriptor.majorAxisLength = 2 * std::sqrt(2.0) * std::sqrt(uxx + uyy + common);
    descriptor.minorAxisLength = 2 * std::sqrt(2.0) * std::sqrt(std::max(uxx + uyy - common, 0.0));
    const double major = descriptor.majorAxisLength, minor = descriptor.minorAxisLength;
    descriptor.eccentricity = 2 * std::sqrt(std::max((major / 2) * (major / 2) - (minor / 2) * (minor / 2), 0.0)) / major;
    double num = 0, den = 0;
    // Both forms give the same angle; choosing by the larger moment makes the difference under it
    // non-negative, so it adds to the root instead of cancelling it. For a vertical line den is 0,
    // the quotient is infinite and atan yields 90 degrees.
    if (uyy > uxx) {
        num = uyy - uxx + std::sqrt((uyy - uxx) * (uyy - uxx) + 4 * uxy * uxy);
        den = 2 * uxy;
    } else {
        num = 2 * uxy;
        den = uxx - uyy + std::sqrt((uxx - uyy) * (uxx - uyy) + 4 * uxy * uxy);
    }
    // A region with equal moments and no skew has no direction, and 0 / 0 would not be a number,
    // so it is given 0. The factor turns radians into degrees.
    descriptor.orientation = num == 0 && den == 0 ? 0.0 : std::atan(num / den) * 57.29577951308232;
}
