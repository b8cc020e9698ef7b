/*
 * Cuts a flat, tilted image out of a volume stored as frames of fanned lines. SetParams must
 * succeed first, as it derives the angles, spacings and matrices the later steps read. Reslice
 * maps each pixel and slab step to a point in space; Sample turns the point into fractional frame,
 * line and sample numbers and interpolates, calling Shepard for the distance-weighted methods. The
 * image then goes through gamma and Filter before it is emitted. Points are in units 1000 times
 * larger than the radius and sample spacing, hence the divisions by 1000.
 */
#include "volumeslicer/CVolumeProcessor.h"

#include "imgchain/SpeckleSettings.h"

#include <QMetaMethod>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr float kPi = 3.1415927f;
// Squared distance given to a window voxel outside the volume, which then
// pulls the value towards 0 without dominating it.
constexpr float kOutsideDistance = 1e8f;

// One coordinate split for interpolation: 12.75 gives whole 12, fraction 0.75 and rounded 13. The
// whole part truncates towards zero, so -0.4 gives whole 0 with a negative fraction.
struct Index {
    int whole;
    float fraction;
    int rounded;
};

// Coordinates far outside the volume never reach an integer conversion.
bool InRange(double v, int size)
{
    // The margin of 2 only keeps the conversion to int defined; a coordinate such as -1.5 passes,
    // so Sample still checks the indices for each method.
    return std::isfinite(v) && v > -2.0 && v < size + 2.0;
}

Index Split(double v)
{
    const float f = static_cast<float>(v);
    const int whole = static_cast<int>(f);
    return {whole, f - static_cast<float>(whole), static_cast<int>(std::floor(v + 0.5))};
}

} // namespace

CVolumeProcessor::CVolumeProcessor()
{
    ASRFilter::setEnabled(true);
}

CVolumeProcessor::~CVolumeProcessor() = default;

// The parameters are stored even when they are rejected; the result, kept in m_valid, then makes
// Reslice do nothing.
bool CVolumeProcessor::SetParams(const _resliceParams& params, const prmsMapB& map, const prmsFilterB& filter)
{
    m_params = params;
    const _resliceParams& p = m_params;
    // Lines enter the angle between lines as lines - 1, frames and the
    // sampling frequency as divisors: none of them may be 0.
    m_valid = p.framesPerVolume > 0 && p.lines > 1 && p.samples > 0 && p.outputWidth > 0 && p.outputHeight > 0 &&
              p.radius > 0 && p.samplingFrequency > 0 && p.thicknessStep >= 1 && p.frameAngle != 0.0f &&
              p.elementCount > 1;
    if (m_valid) {
        ComputeGeometry();
        ClampWindow();
    }
    // The comparison has to come before the assignment below, after which both sides would be
    // equal.
    if (!(map == m_map))
        m_mapChanged = true;
    m_map = map;
    if (!(filter == m_filter))
        m_filterChanged = true;
    m_filter = filter;
    if (m_mapChanged)
        m_gamma.Init(m_map.m_gamma, m_map.m_brightness, m_map.m_contrast, m_map.m_mapCenter, m_map.m_invert != 0);
    return m_valid;
}

void CVolumeProcessor::ComputeGeometry()
{
    const _resliceParams& p = m_params;
    const int W = p.outputWidth;
    const int H = p.outputHeight;
    // The arc between the outer elements divided by the radius is the fan's angle, shared among
    // lines - 1 gaps: 128 elements at pitch 300 on radius 40000 with 128 lines give 0.0075
    // radians.
    m_lineAngle = static_cast<float>(p.elementCount - 1) * static_cast<float>(p.pitch) / static_cast<float>(p.radius) /
                  static_cast<float>(p.lines - 1);
    m_frameAngle = p.frameAngle * kPi / 180.0f;
    // A sampling frequency of 40000000 gives 1.54e9 / 80000000 = 19.25 per sample, in the same
    // unit as the radius.
    m_sampleSpacing = static_cast<float>(1.54e9 / (static_cast<double>(p.samplingFrequency) * 2.0));
    // Distance between the centre of the line fan and the axis the frames turn about; 0 when both
    // radii are equal.
    m_centreOffset = static_cast<float>(p.radius - p.motorRadius);
    // The chord across the fan at its deepest sample, spread over the output width. Rows use the
    // same size, so pixels are square.
    m_pixelSize = 2.0f * std::sin(static_cast<float>(p.lines) * m_lineAngle * 0.5f) *
                  (static_cast<float>(p.samples) * m_sampleSpacing / 1000.0f + static_cast<float>(p.radius) / 1000.0f) /
                  static_cast<float>(W);

    const double m = m_pixelSize;
    const double a = p.resliceAngle;
    const double Y = p.resliceY;
    const double Z = p.resliceZ;
    const double h = -(H / 2);
    const double ca = std::cos(a), sa = std::sin(a);
    // Takes (column, row, slab offset) to a point, turning the plane about the x axis. Row H / 2
    // at offset 0 lands on (resliceY, resliceZ). The offset is not scaled by the pixel size, so
    // slab steps count in units of the points.
    const double forward[3][4] = {{m, 0, 0, -W * m * 0.5},
                                  {0, m * ca, -sa, ca * h * m + Y},
                                  {0, m * sa, ca, sa * h * m + Z}};
    std::memcpy(m_forward, forward, sizeof forward);

    // Leads back from a point to column, row and slab offset: the rotation is undone with -a and
    // the result divided by the pixel size.
    const double cn = std::cos(-a), sn = std::sin(-a);
    const double inverse[3][4] = {{1.0 / m, 0, 0, static_cast<double>(W / 2)},
                                  {0, cn / m, -sn / m, H / 2 - (cn * Y - sn * Z) / m},
                                  {0, sn, cn, -sn * Y - cn * Z}};
    std::memcpy(m_inverse, inverse, sizeof inverse);

    const auto row = [this](int r, const double* v) {
        return m_inverse[r][0] * v[0] + m_inverse[r][1] * v[1] + m_inverse[r][2] * v[2] + m_inverse[r][3];
    };
    const double origin[3] = {p.needleOrigin[0], p.needleOrigin[1], p.needleOrigin[2]};
    const double tip[3] = {origin[0] + p.needleDirection[0], origin[1] + p.needleDirection[1],
                           origin[2] + p.needleDirection[2]};
    // The needle is kept as a start in pixels and a pixel step towards the tip. The third row is
    // not used, so its distance from the plane is dropped.
    m_needle[0] = row(0, origin);
    m_needle[1] = row(1, origin);
    m_needle[2] = row(0, tip) - m_needle[0];
    m_needle[3] = row(1, tip) - m_needle[1];
}

// Shrinks the largest of the three half ranges one by one until the window fits kMaxWindow; ties
// shrink psi first, then theta. Half ranges 3, 4 and 4 count 6 * 8 * 8 = 384 voxels.
void CVolumeProcessor::ClampWindow()
{
    m_psi = std::max(0, m_params.psiRange);
    m_theta = std::max(0, m_params.thetaRange);
    m_r = std::max(0, m_params.rRange);
    // The one-sided window spans 2 psi frames, the two-sided one psi + 1.
    const auto voxels = [this] { return std::max(2 * m_psi, m_psi + 1) * 2 * m_theta * 2 * m_r; };
    while (voxels() > kMaxWindow) {
        int& largest = (m_psi >= m_theta && m_psi >= m_r) ? m_psi : (m_theta >= m_r ? m_theta : m_r);
        --largest;
    }
}

// Mean of the voxels in the inclusive ranges, each weighted by 1 / squared distance to the point.
// Values 100 at squared distance 1 and 200 at 4 give 150 / 1.25 = 120. An empty range, or one with
// each voxel below the threshold, gives 0.
int CVolumeProcessor::Shepard(const std::uint8_t* volume, int f0, int f1, int l0, int l1, int s0, int s1, float px,
                              float py, float pz) const
{
    const _resliceParams& p = m_params;
    const int frames = p.framesPerVolume, lines = p.lines, samples = p.samples;
    const float radius = static_cast<float>(p.radius) / 1000.0f;
    const float spacing = m_sampleSpacing / 1000.0f;
    const float c = m_centreOffset / 1000.0f;
    double weights = 0.0, weighted = 0.0;
    for (int f = f0; f <= f1; ++f) {
        // Frame and line angles are counted from the middle, as in Sample: with 64 frames, frame
        // 32 has angle 0. The two conventions must change together.
        const float theta = (static_cast<float>(f) - static_cast<float>(frames) * 0.5f) * m_frameAngle;
        const float tanTheta = std::tan(theta);
        for (int l = l0; l <= l1; ++l) {
            const float phi = (static_cast<float>(l) - static_cast<float>(lines) * 0.5f) * m_lineAngle;
            const float cosPhi = std::cos(phi), tanPhi = std::tan(phi);
            for (int s = s0; s <= s1; ++s) {
                float value = 0.0f, d2 = kOutsideDistance;
                // The outermost frames, lines and samples count as outside too. The test also
                // guards the read below, since a window may reach past the volume.
                if (f >= 1 && f <= frames - 2 && l >= 1 && l <= lines - 2 && s >= 1 && s <= samples - 2) {
                    const int v = volume[(static_cast<std::size_t>(f) * lines + l) * samples + s];
                    // A voxel below the threshold adds no weight at all, whereas one outside adds
                    // a tiny weight with value 0.
                    if (v < p.shepThreshold)
                        continue;
                    const float r = radius + static_cast<float>(s) * spacing;
                    // The first bracket equals (r * cosPhi - c) squared, the distance from the
                    // turning axis; dividing by tanTheta squared + 1 leaves its y part. This is
                    // the inverse of the mapping in Sample.
                    const float q = std::sqrt((r * r * cosPhi * cosPhi - 2.0f * c * r * cosPhi + c * c) /
                                              (tanTheta * tanTheta + 1.0f));
                    const float vy = q, vz = q * tanTheta;
                    const float vx = (std::sqrt(vy * vy + vz * vz) + c) * tanPhi;
                    d2 = (vx - px) * (vx - px) + (vy - py) * (vy - py) + (vz - pz) * (vz - pz);
                    // A voxel exactly at the point is the point's value.
                    if (d2 == 0.0f)
                        return v;
                    value = static_cast<float>(v);
                }
                weights += 1.0 / d2;
                weighted += value / d2;
            }
        }
    }
    if (weights <= 0.0)
        return 0;
    return static_cast<int>(weighted / weights + 0.5) % 256;
}

// hasValue tells Reslice whether to use the result. Methods 0 and 1 clear it where the volume has
// no data; the others set it and return 0 there.
int CVolumeProcessor::Sample(const std::uint8_t* volume, double x, double y, double z, bool& hasValue) const
{
    const _resliceParams& p = m_params;
    const int frames = p.framesPerVolume, lines = p.lines, samples = p.samples;
    // A y of 0 yields an infinity or NaN here, which stays in floating point until the range test
    // below rejects it.
    const double ft = std::atan(z / y) / m_frameAngle + frames * 0.5;
    const double rho = std::sqrt(y * y + z * z) + m_centreOffset / 1000.0;
    const double fl = std::atan(x / rho) / m_lineAngle + lines * 0.5;
    // Depth along the line: at distance 50 from the fan's centre, with radius 40 and spacing 0.02,
    // this is sample 500.
    const double fs = (std::sqrt(x * x + rho * rho) - p.radius / 1000.0) / (m_sampleSpacing / 1000.0);
    hasValue = false;
    const bool shepard = p.interpMethod != 0 && p.interpMethod != 1;
    // Behind the motor's axis lies no part of the sweep; the arc tangent and
    // the distance would mirror the volume there.
    if (!(y > 0.0) || !InRange(ft, frames) || !InRange(fl, lines) || !InRange(fs, samples)) {
        hasValue = shepard;
        return 0;
    }
    const Index t = Split(ft), l = Split(fl), s = Split(fs);
    const auto voxel = [&](int f, int li, int si) {
        return volume[(static_cast<std::size_t>(f) * lines + li) * samples + si];
    };
    if (p.interpMethod == 0) {
        if (t.rounded < 0 || t.rounded >= frames || l.rounded < 0 || l.rounded >= lines || s.rounded < 0 ||
            s.rounded >= samples)
            return 0;
        hasValue = true;
        return voxel(t.rounded, l.rounded, s.rounded);
    }
    if (p.interpMethod == 1) {
        // Each axis also reads whole + 1, hence the upper limits. The lower limit of 1 keeps out
        // the negative fractions that truncation leaves just below 0.
        if (t.whole < 1 || t.whole >= frames - 1 || l.whole < 1 || l.whole >= lines - 1 || s.whole < 1 ||
            s.whole >= samples - 1)
            return 0;
        // Bilinear value within one frame, along the samples first and then across the lines; the
        // two frames are blended afterwards.
        const auto plane = [&](int f) {
            const float top = (1.0f - s.fraction) * voxel(f, l.whole, s.whole) + s.fraction * voxel(f, l.whole, s.whole + 1);
            const float bottom =
                (1.0f - s.fraction) * voxel(f, l.whole + 1, s.whole) + s.fraction * voxel(f, l.whole + 1, s.whole + 1);
            return (1.0f - l.fraction) * top + l.fraction * bottom;
        };
        hasValue = true;
        return static_cast<int>((1.0f - t.fraction) * plane(t.whole) + t.fraction * plane(t.whole + 1));
    }
    hasValue = true;
    if (l.whole < 0 || l.whole >= lines - 1 || t.whole < 0 || t.whole >= frames - 1 || s.whole < 1 ||
        s.whole >= samples - 1)
        return 0;
    const float px = static_cast<float>(x), py = static_cast<float>(y), pz = static_cast<float>(z);
    const int l0 = l.whole - m_theta + 1, l1 = l.whole + m_theta;
    const int s0 = s.whole - m_r + 1, s1 = s.whole + m_r;
    if (p.interpMethod == 2)
        return Shepard(volume, t.whole - m_psi + 1, t.whole + m_psi, l0, l1, s0, s1, px, py, pz);
    // Frames up to the point and frames after it are averaged apart, then blended by the frame
    // fraction: 80 and 120 at fraction 0.25 give 90.
    const int before = Shepard(volume, t.whole - m_psi, t.whole, l0, l1, s0, s1, px, py, pz);
    const int after = Shepard(volume, t.whole + 1, t.whole + m_psi, l0, l1, s0, s1, px, py, pz);
    return static_cast<int>((1.0f - t.fraction) * before + t.fraction * after) % 256;
}

// The volume must hold framesPerVolume * lines * samples bytes, samples running fastest; its size
// cannot be checked here.
void CVolumeProcessor::Reslice(const std::uint8_t* volume)
{
    if (!m_valid || volume == nullptr)
        return;
    const int W = m_params.outputWidth, H = m_params.outputHeight;
    // Only the W x H image is ever read, so that is all the receiver gets.
    std::unique_ptr<std::uint8_t[]> output(new std::uint8_t[static_cast<std::size_t>(W) * H]());
    // Thickness 5 gives offsets -2 to 2, and with a step of 2 they are -2, 0 and 2. A thickness of
    // 2 or less leaves only the plane itself.
    const int half = std::max(0, (m_params.thickness - 1) / 2);
    const bool slabMaximum = m_params.interpMethod == 0 || m_params.interpMethod == 1;
    for (int n = 0; n < W; ++n) {
        for (int e = 0; e < H; ++e) {
            std::uint8_t& pixel = output[static_cast<std::size_t>(e) * W + n];
            for (int g = -half; g <= half; g += m_params.thicknessStep) {
                // The matrix entries left out of these three sums are 0.
                const double x = m_forward[0][0] * n + m_forward[0][3];
                const double y = m_forward[1][1] * e + m_forward[1][2] * g + m_forward[1][3];
                const double z = m_forward[2][1] * e + m_forward[2][2] * g + m_forward[2][3];
                bool hasValue = false;
                const int v = Sample(volume, x, y, z, hasValue);
                if (!hasValue)
                    continue;
                pixel = slabMaximum ? std::max<std::uint8_t>(pixel, static_cast<std::uint8_t>(v))
                                    : static_cast<std::uint8_t>(v);
            }
        }
    }
    m_gamma.Apply(output.get(), W * H);
    Filter(output.get());
    // Without a receiver nobody would free the image.
    if (!isSignalConnected(QMetaMethod::fromSignal(&CVolumeProcessor::setNotifyProcessedImage)))
        return;
    // Ownership passes with the pointer: the receiver has to free it with delete[].
    emit setNotifyProcessedImage(output.release(), W, H);
}

void CVolumeProcessor::Filter(std::uint8_t* image)
{
    if (!ASRFilter::isEnabled())
        return;
    const int W = m_params.outputWidth, H = m_params.outputHeight;
    kvz::speckle::Settings settings = kvz::speckle::FromFilterB(m_filter);
    if (m_params.filterMethod == 0) {
        // Method 0 keeps only the first five values derived from m_filter, fixes the rest, and
        // filters the image in place.
        settings = {settings[0], settings[1], settings[2], settings[3], settings[4], 0, 0, 0, 0, 0, 0,
                    0,           0,           3,           0,           0,           2, 3, 7, 1, 1, 1};
        kvz::speckle::Apply(m_asr, settings, image, image, W, H);
        return;
    }
    std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[static_cast<std::size_t>(W) * H]);
    // The result goes to a scratch image and is copied back only on success, so a failed filter
    // leaves the image as it was.
    if (kvz::speckle::Apply(m_asr, settings, image, scratch.get(), W, H))
        std::memcpy(image, scratch.get(), static_cast<std::size_t>(W) * H);
}
