// Ramp frames through every geometry: after a bilinear conversion each pixel
// shows a line and a sample; walking from the array along that line's beam
// by that sample's depth must land on the pixel.

#include "ScanTestSetups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

using namespace scantest;

namespace
{
// Micrometres in the image plane: x runs across the array, y grows with depth. Linear and phased
// geometries have the array at y = 0. For curved arrays the origin is the centre of curvature, so
// the middle of a convex surface lies at y = R and that of a concave one at y = -R.
struct Point
{
    double x, y;
};

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Line spacing and centre of the plain geometries, in frame lines.
struct LineAxis
{
    // span counts the line steps over which the full width or angle is spread. centre is the frame
    // line on the axis, counted from the rectangle's left edge, and may be a fraction.
    double span, centre;
};
LineAxis lineAxis(const ScanSetup& s)
{
    const int k = s.prms.m_rfInterpolation;
    const double ld = s.prms.m_lineDensity;
    const double left = s.prms.getImageRectLD(&s.probe).left;
    if (k == 0)
        return {ld - 1.0, (ld - 1.0) / 2.0 - left};
    return {(k + 1.0) * ld - 2.0, ((k + 1.0) * ld - 2.0) / 2.0 - (k + 1.0) * left};
}

// From (line, sample) of the frame to the point the beam reaches, in um.
using Forward = std::function<Point(double line, double sample)>;

Forward convexForward(const ScanSetup& s)
{
    const LineAxis axis = lineAxis(s);
    const double R = std::abs(s.probe.m_radius);
    // The arc between the end elements over the radius is the opening angle; over span it is the
    // angle from one frame line to the next.
    const double step = (s.probe.m_numberOfElements - 1) * double(s.probe.m_pitch) / R / axis.span;
    const double steer = radians(s.prms.m_deviationAngle);
    // Convex tables shift the sample by K - 1: with RF interpolation off a
    // pixel shows the sample one above its depth.
    const double top = s.prms.getImageRectLD(&s.probe).top - (s.prms.m_rfInterpolation - 1);
    // Captured by value, so the function stays valid after the setup it came from is gone.
    return [=, ds = s.sampleSize()](double line, double sample) {
        const double phi = (line - axis.centre) * step;
        const double depth = (sample + top) * ds;
        // The beam leaves the arc at angle phi and runs on at phi - steer, so without steering it
        // follows the radius. A positive steer moves deep points towards smaller x.
        return Point{R * std::sin(phi) + depth * std::sin(phi - steer), R * std::cos(phi) + depth * std::cos(phi - steer)};
    };
}

Forward concaveForward(const ScanSetup& s)
{
    const LineAxis axis = lineAxis(s);
    const double R = std::abs(s.probe.m_radius);
    const double step = (s.probe.m_numberOfElements - 1) * double(s.probe.m_pitch) / R / axis.span;
    const int lines = s.lines();
    const double top = s.prms.getImageRectLD(&s.probe).top;
    return [=, ds = s.sampleSize()](double line, double sample) {
        // Lines are stored from the far end: frame position p is beam lines - p.
        const double psi = (lines - line - axis.centre) * step;
        // Beams run inwards, so depth shortens the distance to the centre of curvature.
        const double fromCentre = R - (sample + top) * ds;
        return Point{-fromCentre * std::sin(psi), -fromCentre * std::cos(psi)};
    };
}

Forward linearForward(const ScanSetup& s)
{
    const int k = s.prms.m_rfInterpolation;
    const double aperture = (s.probe.m_numberOfElements - 1) * double(s.probe.m_pitch);
    // Interpolated lines divide the gaps: density 16 with K = 2 makes 15 * 3 = 45 steps across the
    // aperture.
    const double lineStep = aperture / ((s.prms.m_lineDensity - 1.0) * (k + 1));
    const URect rect = s.prms.getImageRectLD(&s.probe);
    const double first = k != 0 ? (k + 1.0) * rect.left : rect.left;
    const double steer = radians(s.prms.m_deviationAngle);
    return [=, ds = s.sampleSize()](double line, double sample) {
        const double depth = (sample + rect.top) * ds;
        // Depth is measured along the beam, so a steered beam gets depth * cos(steer) below the
        // array while it slides sideways by depth * sin(steer).
        return Point{(line + first) * lineStep - aperture / 2.0 - depth * std::sin(steer), depth * std::cos(steer)};
    };
}

Forward phasedForward(const ScanSetup& s)
{
    const LineAxis axis = lineAxis(s);
    const double step = radians(s.prms.m_extensionAngle) / axis.span;
    const double steer = radians(s.prms.m_deviationAngle);
    const double top = s.prms.getImageRectLD(&s.probe).top;
    return [=, ds = s.sampleSize()](double line, double sample) {
        const double theta = (line - axis.centre) * step - steer;
        const double rho = (sample + top) * ds;
        return Point{rho * std::sin(theta), rho * std::cos(theta)};
    };
}

// The widened geometries: beam u starts at its place on the array and leans
// by its share of the extension angle.
Forward extendedForward(const ScanSetup& s)
{
    const URect rect = s.prms.getImageRectLD(&s.probe);
    const double ld = s.prms.m_lineDensity;
    // The transmit offset is taken off at both ends: 128 elements with an offset of 2 leave 124,
    // with 123 pitches between their centres.
    const double eff = (s.probe.m_numberOfElements - 2.0 * s.probe.getTransmitOffset() - 1.0) * s.probe.m_pitch;
    const double R = std::abs(s.probe.m_radius);
    const double half = radians(s.prms.m_extensionAngle) / 2.0;
    const double steer = radians(s.prms.m_deviationAngle);
    const double maxSteer = radians(s.probe.m_maxSteerAngle);
    const double centre = (ld - 1.0) / 2.0;
    const int type = s.probe.m_type;
    const bool concave = type == 3 || s.probe.m_radius < 0;
    // Convex beams take the same shift as convexForward with K = 0, which is rect.top + 1. The
    // other kinds start at rect.top.
    const double top = rect.top - (type == 0 && !concave ? -1 : 0);
    const int subLines = (rect.right - rect.left) * 16 + 1;
    return [=, ds = s.sampleSize()](double line, double sample) {
        const double u = line + rect.left;
        Point start{0, 0};
        double a = 0;
        if (concave) {
            const double span = (rect.right - rect.left + 1) * (eff / R) / ld;
            const double phi = span / 2.0 - u * span / (ld - 1.0);
            start = {-R * std::sin(phi), -R * std::cos(phi)};
            // With density 128 and a rectangle of 0 to 127, subLines - 1 is 2032, so beam 0 leans
            // by 63.5 / 2032 / 2 = 1/64 of half.
            a = std::clamp((centre - u) * half / (subLines - 1) / 2.0, -maxSteer, maxSteer);
        } else if (type == 0) {
            const double phi = eff / (2.0 * R) - u * (eff / R) / (ld - 1.0);
            start = {-R * std::sin(phi), R * std::cos(phi)};
            // Against the array's normal the lean goes from half at beam 0 through 0 in the middle
            // to -half at the last beam, plus the steer. It is clamped before phi is added, so the
            // limit applies to the angle against the surface and not against the vertical.
            a = std::clamp((centre - u) * half / centre + steer, -maxSteer, maxSteer) + phi;
        } else {
            start = {u * eff / (ld - 1.0) - eff / 2.0, 0.0};
            a = std::clamp((centre - u) * half / centre + steer, -maxSteer, maxSteer);
        }
        const double depth = (sample + top) * ds;
        return Point{start.x - depth * std::sin(a), start.y + depth * std::cos(a)};
    };
}

struct Case
{
    // Becomes part of the test's name, so it has to be unique among the cases and made of letters,
    // digits or underscores.
    std::string name;
    std::function<ScanSetup()> setup;
    std::function<Forward(const ScanSetup&)> forward;
    // Fewest table entries the geometry may yield. More than half this number must also get past
    // the edge filter, so a nearly empty table cannot pass.
    int minimumPixels;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failing case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Works on its own copy of the setup. An extension of 0 means keep the setup's angle, so 0 cannot
// be set through here.
ScanSetup with(ScanSetup s, int steer, int rfInterpolation = 0, int extension = 0)
{
    s.prms.m_deviationAngle = steer;
    s.prms.m_rfInterpolation = rfInterpolation;
    if (extension != 0)
        s.prms.m_extensionAngle = extension;
    return s;
}

// K = 2 quadruples the frame's lines: 16 lines of density give 64.
ScanSetup fewLines(ScanSetup s, int density)
{
    // The line ramp gives up to 4 grey levels per line, and 64 lines reach 63 * 4 = 252, which
    // still fits a byte.
    s.prms.m_lineDensity = density;
    s.prms.m_imageRect.left = 0;
    s.prms.m_imageRect.right = s.probe.m_numberOfElements - 1;
    return s;
}

const Case cases[] = {
    {"ConvexPlain", [] { return convex(); }, convexForward, 4000},
    {"ConvexSteeredRight", [] { return with(convex(), 10000); }, convexForward, 4000},
    {"ConvexSteeredLeft", [] { return with(convex(), -10000); }, convexForward, 4000},
    {"ConvexRfInterpolated", [] { return with(fewLines(convex(), 16), 0, 2); }, convexForward, 2000},
    {"ConcaveType3", [] { return concave(3); }, concaveForward, 3000},
    {"ConcaveNegativeRadius", [] { return concave(0); }, concaveForward, 3000},
    {"LinearPlain", [] { return linear(); }, linearForward, 4000},
    {"LinearSteered", [] { return with(linear(), 10000); }, linearForward, 4000},
    {"LinearRfInterpolated", [] { return with(fewLines(linear(), 16), 0, 2); }, linearForward, 2000},
    {"Phased", [] { return phased(); }, phasedForward, 4000},
    {"PhasedSteered", [] { return with(phased(), 10000); }, phasedForward, 4000},
    {"ConvexExtended", [] { return with(convex(), 0, 0, 20000); }, extendedForward, 4000},
    {"ConvexExtendedSteered", [] { return with(convex(), 5000, 0, 20000); }, extendedForward, 4000},
    {"LinearExtended", [] { return with(linear(), 0, 0, 20000); }, extendedForward, 4000},
    {"ConcaveExtended", [] { return with(concave(3), 0, 0, 20000); }, extendedForward, 1000},
};

class ScanConversionGeometry : public ::testing::TestWithParam<Case>
{
};

// Two ramps go through the same tables, one rising by line and one by sample. The two grey values
// at a pixel give back the line and sample blended there, and the forward turns these into a
// position to compare with the pixel's own.
TEST_P(ScanConversionGeometry, EveryPixelShowsTheBeamAndDepthUnderIt)
{
    const ScanSetup s = GetParam().setup();
    const Forward forward = GetParam().forward(s);
    ScanConverter converter;
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    const ScanConvertTables& t = converter.tables();
    ASSERT_GE(int(t.m_pixelCount), GetParam().minimumPixels);
    // Above 64 lines the steeper ramp would pass 255, and a grey value would no longer name one
    // line.
    ASSERT_LE((s.lines() - 1) * 4, 255);

    for (int step : {4, 2}) {
        SCOPED_TRACE("grey levels per step " + std::to_string(step));
        std::vector<std::uint8_t> lineImage(std::size_t(s.width) * s.height), sampleImage(lineImage.size());
        const auto lineRamp = ramp(s.lines(), s.samples(), step, true);
        const auto sampleRamp = ramp(s.lines(), s.samples(), step, false);
        ASSERT_TRUE(converter.ScanConvertBW(lineRamp.data(), lineImage.data(), s.samples(), s.lines(),
                                            ScanConverter::SharpnessOff, ScanConverter::InterpBilinear));
        ASSERT_TRUE(converter.ScanConvertBW(sampleRamp.data(), sampleImage.data(), s.samples(), s.lines(),
                                            ScanConverter::SharpnessOff, ScanConverter::InterpBilinear));

        // The bilinear weights are 255ths shifted by 16 bits: a value reads
        // 65025/65536 of itself, rounded down.
        const double perLevel = 65536.0 / 65025.0 / step;
        // Half a grey level of rounding, in lines or samples, plus a small margin: about 0.136 at
        // step 4 and 0.262 at step 2.
        const double tolerance = 0.5 * perLevel + 0.01;
        int checked = 0;
        // A return or a failed ASSERT leaves just the lambda, so one bad pixel does not end the
        // walk over the others.
        forEachEntry(t, [&](int column, int row, std::uint32_t k) {
            const Base base = baseOf(t, k);
            // Pixels between the last line or sample and the zero border,
            // and those of the half pitch before the first line's element,
            // which show that line.
            if (base.line >= s.lines() - 1 || base.sample >= s.samples() - 1 ||
                (base.line == 0 && t.pixelWeights()[2 * k + 1] == 0))
                return;
            const std::size_t at = std::size_t(row) * s.width + column;
            const double line = (lineImage[at] + 0.5) * perLevel;
            const double sample = (sampleImage[at] + 0.5) * perLevel;
            const Point reached = forward(line, sample);
            // The reading error turned into micrometres at this very point, as one line step
            // covers more ground the deeper a sector goes; 1 um is added on top.
            const double slack = distance(forward(line + tolerance, sample), reached) +
                                 distance(forward(line, sample + tolerance), reached) + 1.0;
            const Point pixel{s.x(column), s.y(row)};
            ASSERT_LE(distance(reached, pixel), slack)
                << "pixel " << column << "," << row << " shows line " << line << " sample " << sample;
            ++checked;
        });
        EXPECT_GT(checked, GetParam().minimumPixels / 2);

        const std::uint8_t* mask = t.m_mask.Ptr();
        for (std::size_t i = 0; i < lineImage.size(); ++i) {
            // Both images began as zeros, so a nonzero value where the mask is 0 shows a write
            // beyond the tables.
            if (mask[i] == 0) {
                ASSERT_EQ(lineImage[i] | sampleImage[i], 0) << "pixel " << i << " outside the sector written";
            }
        }
    }
}

// A linear array's lines run through its elements' centres; its field is
// drawn out to the array's ends, as far on the right of its centre as on the
// left, plain and steered.
TEST(ScanConversionField, ALinearFieldLiesAsWideEitherSideAsTheArray)
{
    for (const int steer : {0, 10000}) {
        ScanSetup s = with(linear(), steer);
        s.prms.m_microns = UPoint(25, 300); // a pixel an eighth of the 200 um pitch across
        s.prms.m_origin = UPoint(1000, 0);
        s.width = 2000;
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const ScanConvertTables& t = converter.tables();
        const int row = 60;
        // The start values are crossed over, so a row without entries fails the check below
        // instead of giving a width.
        int left = s.width, right = -1;
        forEachEntry(t, [&](int column, int at, std::uint32_t) {
            if (at == row) {
                left = std::min(left, column);
                right = std::max(right, column);
            }
        });
        ASSERT_LE(left, right) << "steer " << steer;
        // The field's edges between pixels, and the array's centre there.
        const double shift = -s.y(row) * std::tan(radians(steer));
        // 12.5 um is half a pixel and takes the outermost pixel centres to their outer edges.
        // Subtracting shift carries both edges back along the beam to the array's surface.
        const double from = s.x(left) - 12.5 - shift, to = s.x(right) + 12.5 - shift;
        // 19200 um reaches half a pitch past the last element's centre, which lies at 191 * 200 /
        // 2 = 19100. The tolerance of 50 um is two pixels and less than that half pitch, so a
        // field ending at the element centres would fail.
        const double half = 192 * 200 / 2.0;
        EXPECT_NEAR(from, -half, 50) << "steer " << steer;
        EXPECT_NEAR(to, half, 50) << "steer " << steer;
    }
}

INSTANTIATE_TEST_SUITE_P(Geometries, ScanConversionGeometry, ::testing::ValuesIn(cases),
                         [](const auto& info) { return info.param.name; });
} // namespace
