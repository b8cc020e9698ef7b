/*
 * Works out, for each output pixel, which fractional line and sample of the frame it shows. The
 * constructor turns probe and parameters into micrometres, radians and a line scale; mapPlain then
 * picks the mapper for the shape. The mappers walk the rows and columns, place the pixel relative
 * to the origin, solve for the beam through it and hand line and sample to the builder, both
 * counted from the corner of rectLD. fillLateralWindows uses the same scale the other way round,
 * from lines to pixels.
 */
#include "imgchain/ScanGeometry.h"

#include "imgchain/ScanTableBuilder.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ScanGeometry::ScanGeometry(const KvzProbe& probe, const prmsScanConvert& prms, int width_, int height_,
                           int downsampleFactor)
    : shape(shapeOf(probe)), width(width_), height(height_), micronsX(prms.m_microns.x), micronsY(prms.m_microns.y),
      originX(prms.m_origin.x), originY(prms.m_origin.y),
      sampleSize(sysutil::GetSampleSize(prms.m_samplingFreq, prms.m_soundVelocity)),
      steer(radians(prms.m_deviationAngle)), extension(radians(prms.m_extensionAngle)),
      maxSteer(radians(probe.m_maxSteerAngle)), radius(std::abs(double(probe.m_radius))),
      elements(probe.m_numberOfElements), pitch(probe.m_pitch), transmitOffset(probe.getTransmitOffset()),
      rfInterpolation(prms.m_rfInterpolation), lineDensity(prms.m_lineDensity), rectLD(prms.getImageRectLD(&probe)),
      shift(downsampleFactor > 1 && downsampleFactor % 2 == 0 ? 0.5 : 0.0), numLines(prms.GetNumLines(&probe)),
      numSamples(prms.GetNumSamples())
{
    // lineSpan is the divisor that turns a whole angle into a step per line, and lineCentre is the
    // line position at angle 0. With 128 lines and left 0 they are 127 and 63.5 without RF
    // interpolation, 254 and 127 with k = 1.
    const int k = rfInterpolation;
    if (k != 0) {
        lineSpan = (k + 1.0) * lineDensity - 2.0;
        lineCentre = lineSpan / 2.0 - (k + 1.0) * rectLD.left;
    } else {
        lineSpan = lineDensity - 1.0;
        lineCentre = lineSpan / 2.0 - rectLD.left;
    }
}

ScanShape ScanGeometry::shapeOf(const KvzProbe& probe)
{
    // The sign of the radius has to be tested here, before the plain type 0 case, because the
    // constructor keeps only its magnitude.
    if (probe.m_type == 3 || (probe.m_type == 0 && probe.m_radius < 0))
        return ScanShape::Concave;
    if (probe.m_type == 0)
        return ScanShape::Convex;
    if (probe.isPhasedArray())
        return ScanShape::Phased;
    return ScanShape::Linear;
}

double ScanGeometry::radians(int millidegrees)
{
    return millidegrees * std::numbers::pi / 180000.0;
}

double ScanGeometry::limitSteer(double angle, double maxSteer)
{
    // min and max rather than clamp: a probe file may give a negative limit.
    return std::min(std::max(angle, -maxSteer), maxSteer);
}

void ScanGeometry::mapPlain(ScanTableBuilder& builder) const
{
    switch (shape) {
    case ScanShape::Convex:
        return mapConvex(builder);
    case ScanShape::Concave:
        return mapConcave(builder);
    case ScanShape::Phased:
        return mapPhased(builder);
    case ScanShape::Linear:
        return mapLinear(builder);
    }
}

double ScanGeometry::curvedAngleStep() const
{
    // The arc between the outer elements' centres, as an angle per line: 127 pitches of 300 on a
    // radius of 60000 span 0.635 rad, or 0.005 per line for a lineSpan of 127.
    return radius == 0.0 ? 0.0 : (elements - 1) * pitch / radius / lineSpan;
}

void ScanGeometry::mapConvex(ScanTableBuilder& builder) const
{
    const double angleStep = curvedAngleStep();
    const double sinSteer = std::sin(steer), cosSteer = std::cos(steer);
    const double r2 = radius * radius;
    // Convex tables shift the sample by K - 1: with RF interpolation off a
    // pixel shows the sample one above its depth.
    const double sampleOffset = -rectLD.top + (rfInterpolation - 1) + shift;
    for (int row = std::max(originY, 0); row < height; ++row) {
        const double Y = y(row);
        for (int column = 0; column < width; ++column) {
            const double X = x(column);
            const double rho2 = X * X + Y * Y;
            double depth = std::sqrt(rho2) - radius;
            double kappa = 0.0;
            // A steered beam leaves the arc at an angle to its normal, so depth and kappa, the
            // angle at the centre between pixel and starting point, come from the law of cosines.
            // Radius 10, steer 30 degrees and rho 13 give depth 12 - 8.66 = 3.34 and kappa 7.4
            // degrees. The test against r2 also keeps the root's argument positive.
            if (steer != 0.0 && r2 < rho2) {
                const double rho = std::sqrt(rho2);
                depth = std::sqrt(rho2 - r2 * sinSteer * sinSteer) - radius * cosSteer;
                kappa = std::acos(std::min(1.0, (rho2 + r2 - depth * depth) / (2.0 * rho * radius)));
                // acos gives no sign, so kappa takes that of the steering angle; mapConcave takes
                // the opposite one.
                if (steer < 0.0)
                    kappa = -kappa;
            }
            builder.add(column, row, (std::atan2(X, Y) + kappa) / angleStep + lineCentre,
                        depth / sampleSize + sampleOffset);
        }
    }
}

void ScanGeometry::mapConcave(ScanTableBuilder& builder) const
{
    const double angleStep = curvedAngleStep();
    const double sinSteer = std::sin(steer), cosSteer = std::cos(steer);
    const double r2 = radius * radius;
    const double sampleOffset = -rectLD.top + shift;
    // Stopping before originY keeps Y from being 0, so X / Y below is defined. With Y negative the
    // angle runs against X: X 1 and Y -1 give -45 degrees.
    for (int row = 0; row < std::min(height, originY); ++row) {
        const double Y = y(row);
        for (int column = 0; column < width; ++column) {
            const double X = x(column);
            const double rho2 = X * X + Y * Y;
            const double rho = std::sqrt(rho2);
            double depth = radius - rho;
            double kappa = 0.0;
            if (steer != 0.0) {
                depth = radius * cosSteer - std::sqrt(rho2 - r2 * sinSteer * sinSteer);
                kappa = std::acos(std::min(1.0, (rho2 + r2 - depth * depth) / (2.0 * rho * radius)));
                if (steer > 0.0)
                    kappa = -kappa;
            }
            builder.addMirrored(column, row, (std::atan(X / Y) + kappa) / angleStep + lineCentre,
                                depth / sampleSize + sampleOffset);
        }
    }
}

void ScanGeometry::mapPhased(ScanTableBuilder& builder) const
{
    const double angleStep = extension / lineSpan;
    const double sampleOffset = -rectLD.top + shift;
    for (int row = std::max(originY, 0); row < height; ++row) {
        const double Y = y(row);
        for (int column = 0; column < width; ++column) {
            const double X = x(column);
            const double theta = std::atan2(X, Y) + steer;
            // Both the pixel's own angle and the angle with steering added must be within the
            // limit: with a limit of 45 degrees and a steer of 10, pixels from -45 to 35 degrees
            // are mapped.
            if (std::abs(theta) > maxSteer || std::abs(theta - steer) > maxSteer)
                continue;
            builder.add(column, row, theta / angleStep + lineCentre,
                        (std::hypot(X, Y) - radius) / sampleSize + sampleOffset);
        }
    }
}

void ScanGeometry::mapLinear(ScanTableBuilder& builder) const
{
    const int k = rfInterpolation;
    const double aperture = (elements - 1) * pitch;
    const double lineStep = aperture / ((lineDensity - 1.0) * (k + 1));
    const double firstLine = k != 0 ? (k + 1.0) * rectLD.left : rectLD.left;
    // Where the box's first line meets the array, whose middle is 0: an aperture of 38100, a
    // lineStep of 300 and left 32 give 9600 - 19050 = -9450.
    const double x0 = firstLine * lineStep - aperture / 2.0;
    const double cosSteer = std::cos(steer);
    const double tanSteer = std::tan(steer);
    const double y0 = rectLD.top * sampleSize * cosSteer;
    // The lines run through the elements' centres: at the array's ends the
    // field reaches half a pitch beyond the first and the last line, as the
    // elements do, on either side alike. A box of lines inside the array
    // keeps to its own lines.
    const double edge = lineStep > 0 ? 0.5 * pitch / lineStep : 0.0;
    const double before = rectLD.left <= 0 ? edge : 0.0;
    const double after = rectLD.right >= lineDensity - 1 ? edge : 0.0;
    for (int row = 0; row < height; ++row) {
        const double Y = y(row);
        if (Y < y0)
            continue;
        // Samples count along the beam, so the vertical distance is divided by the cosine. The
        // tangent term below moves the pixel back to where its beam left the array: at 45 degrees
        // and Y 1000, by 1000.
        const double sample = (steer != 0.0 ? (Y - y0) / sampleSize / cosSteer : (Y - y0) / sampleSize) + shift;
        const double lateral = steer != 0.0 ? Y * tanSteer - x0 : -x0;
        for (int column = 0; column < width; ++column)
            builder.addWithin(column, row, (x(column) + lateral) / lineStep, before, after, sample);
    }
}

void ScanGeometry::fillLateralWindows(std::int32_t* windows) const
{
    const double angleStep = extension / lineSpan;
    const double half = extension / 2.0;
    const double sinLeft = std::sin(rectLD.left * angleStep - half);
    const double sinRight = std::sin(rectLD.right * angleStep - half);
    const int lines = rectLD.right - rectLD.left;
    // The limit is odd like the windows themselves, so a window has a middle line; 21 caps it near
    // the probe, where many lines share a pixel.
    const int limit = std::min(2 * (lines / 4) + 1, 21);
    for (int sample = 0; sample < numSamples; ++sample) {
        const double depth = (rectLD.top + sample - shift) * sampleSize;
        if (depth <= 1e-6)
            continue;
        // Lines divided by the sector's width in pixels at this depth: 127 lines over 70.7 pixels
        // give 1.8, which truncates to 1 and makes a window of 3.
        double linesPerPixel = lines / (depth * sinRight / micronsX - depth * sinLeft / micronsX);
        // A sector of no width puts every line on one pixel.
        if (std::isnan(linesPerPixel) || linesPerPixel > 1e6)
            linesPerPixel = 1e6;
        linesPerPixel = std::max(linesPerPixel, -1e6);
        const int window = 2 * static_cast<int>(linesPerPixel) + 1;
        // Lines per pixel fall with depth, so once a window is down to 1 the deeper ones are too.
        // Their entries are not written, so the caller has to pass an array already set to 0.
        if (window <= 1)
            return;
        windows[sample] = std::min(window, limit);
    }
}
