/*
 * Checks gradient brushes, image attributes and the HLS conversion by their numbers and by the
 * pixels they produce. Brush tests take two routes: positionAt and colorAt answer directly for a
 * point or a ramp position, while Filled paints a picture and reads it back, with tolerances for
 * pixel centres and rounding. Position 0 stands for a linear brush's first colour or a path
 * brush's outline, and 1 for the second colour or the centre. Brushes keep what their setters
 * change, so the order of calls within a test matters.
 */
#include "QtTestApp.h"

#include "platform/gui/ColorHls.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusBrush.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusImageAttributes.h"
#include "platform/gui/GdiplusPath.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Gdiplus;

namespace {

constexpr ARGB kRed = 0xFFFF0000u;
constexpr ARGB kBlue = 0xFF0000FFu;

// A brush's fill of the whole picture, read back pixel by pixel.
struct Filled {
    // The Graphics that paints into this picture is local to the constructor, so painting is over
    // before a pixel is read.
    Bitmap picture;

    Filled(const Brush& brush, int width, int height) : picture(width, height)
    {
        qtTestApp();
        Graphics graphics(&picture);
        graphics.FillRectangle(&brush, Rect{0, 0, width, height});
    }
    Filled(const Brush& brush, const GraphicsPath& path, int width, int height) : picture(width, height)
    {
        qtTestApp();
        Graphics graphics(&picture);
        graphics.FillPath(&brush, &path);
    }
    int red(int x, int y) const { return qRed(picture.image().pixel(x, y)); }
    int blue(int x, int y) const { return qBlue(picture.image().pixel(x, y)); }
};

} // namespace

TEST(LinearGradient, RunsAlongItsAngleAcrossTheRectangle)
{
    const LinearGradientBrush horizontal(Rect{0, 0, 100, 10}, Color(kRed), Color(kBlue), LinearGradientModeHorizontal);
    const Filled h(horizontal, 100, 10);
    EXPECT_GT(h.red(0, 5), 250);
    EXPECT_GT(h.blue(99, 5), 250);
    // Halfway is 255 / 2, about 127; the tolerance allows for pixel 50 having its centre at 50.5.
    EXPECT_NEAR(h.red(50, 5), 127, 4);

    // A scalable 45 degrees runs corner to corner: the other two corners
    // lie halfway.
    const LinearGradientBrush scaled(Rect{0, 0, 200, 50}, Color(kRed), Color(kBlue), 45, true);
    const Filled s(scaled, 200, 50);
    EXPECT_GT(s.red(0, 0), 245);
    EXPECT_GT(s.blue(199, 49), 245);
    EXPECT_NEAR(s.red(199, 0), s.red(0, 49), 4);
    EXPECT_NEAR(scaled.positionAt(200, 0), 0.5f, 1e-4f);
    // Without scaling the angle stays 45 degrees on screen.
    const LinearGradientBrush plain(Rect{0, 0, 200, 50}, Color(kRed), Color(kBlue), 45, false);
    // The position is the point's projection on the 45 degree direction: the corner (200, 0) gives
    // 200 / (200 + 50) = 0.8 and (0, 50) gives 50 / 250 = 0.2.
    EXPECT_NEAR(plain.positionAt(200, 0), 0.8f, 1e-4f);
    EXPECT_NEAR(plain.positionAt(0, 50), 0.2f, 1e-4f);
}

TEST(LinearGradient, TilesBeyondItsRectangle)
{
    LinearGradientBrush brush(Rect{0, 0, 50, 10}, Color(kRed), Color(kBlue), LinearGradientModeHorizontal);
    const Filled tiled(brush, 100, 10);
    // The ramp is 50 wide and repeats, so x 60 matches x 10.
    EXPECT_NEAR(tiled.red(10, 5), tiled.red(60, 5), 3);
    // Clamping holds the end colour beyond the rectangle instead of starting over, so x 80 is
    // blue.
    brush.SetWrapMode(WrapModeClamp);
    const Filled clamped(brush, 100, 10);
    EXPECT_GT(clamped.blue(80, 5), 250);
}

TEST(LinearGradient, BlendsShapeTheRamp)
{
    LinearGradientBrush brush(Rect{0, 0, 100, 10}, Color(kRed), Color(kBlue), LinearGradientModeHorizontal);
    const float factors[] = {0.0f, 1.0f, 1.0f};
    const float positions[] = {0.0f, 0.5f, 1.0f};
    ASSERT_EQ(brush.SetBlend(factors, positions, 3), Ok);
    EXPECT_EQ(brush.colorAt(0.75f), kBlue);
    // 0.25 lies halfway between the first two positions, so the factor is 0.5 and red and blue
    // both become 127.5, rounded to 0x80. From 0.5 to 1 the factor stays 1, hence plain blue at
    // 0.75.
    EXPECT_EQ(brush.colorAt(0.25f), 0xFF800080u);
    EXPECT_EQ(brush.SetBlend(factors, positions, 1), InvalidParameter);

    brush.SetBlendTriangularShape(0.5f, 1.0f);
    EXPECT_EQ(brush.colorAt(0.0f), kRed);
    EXPECT_EQ(brush.colorAt(0.5f), kBlue);
    EXPECT_EQ(brush.colorAt(1.0f), kRed);
    // The peak sits at the very start with half the strength: an even mix at 0 that falls back to
    // red at 1.
    brush.SetBlendTriangularShape(0.0f, 0.5f);
    EXPECT_EQ(brush.colorAt(0.0f), 0xFF800080u);
    EXPECT_EQ(brush.colorAt(1.0f), kRed);

    // The peak is in the middle at full strength. The limit of 20 at position 0.05 tells the bell
    // from the triangle, which would give 255 * 0.1, about 25.
    brush.SetBlendBellShape(0.5f, 1.0f);
    EXPECT_EQ(brush.colorAt(0.0f), kRed);
    EXPECT_EQ(brush.colorAt(0.5f), kBlue);
    EXPECT_EQ(brush.colorAt(0.25f), brush.colorAt(0.75f));
    // The bell is flat at its ends and steep between.
    EXPECT_LT(Color(brush.colorAt(0.05f)).GetB(), 20);
    EXPECT_NEAR(Color(brush.colorAt(0.25f)).GetB(), 127, 10);
}

TEST(LinearGradient, GammaCorrectionMixesInLinearLight)
{
    LinearGradientBrush brush(Rect{0, 0, 100, 10}, Color(0xFF000000u), Color(0xFFFFFFFFu), 0, false);
    EXPECT_NEAR(Color(brush.colorAt(0.5f)).GetR(), 128, 1);
    brush.SetGammaCorrection(true);
    // Half the light is not half the stored value: 255 * 0.5^(1 / 2.2) is about 186, against 128
    // without correction.
    EXPECT_NEAR(Color(brush.colorAt(0.5f)).GetR(), 186, 2);
    const Filled corrected(brush, 100, 10);
    EXPECT_NEAR(corrected.red(50, 5), 186, 6);
}

TEST(LinearGradient, PresetColoursReplaceTheTwoEnds)
{
    LinearGradientBrush brush(Rect{0, 0, 100, 10}, Color(kRed), Color(kBlue), 0, true);
    const Color colours[] = {Color(kRed), Color(0xFF00FF00u), Color(kBlue)};
    const float positions[] = {0.0f, 0.3f, 1.0f};
    ASSERT_EQ(brush.SetInterpolationColors(colours, positions, 3), Ok);
    EXPECT_EQ(brush.colorAt(0.3f), 0xFF00FF00u);
    const Filled filled(brush, 100, 10);
    // A plain red to blue ramp would leave about 178 of red at 30 percent, so a value near 0 shows
    // that the presets took over.
    EXPECT_LT(filled.red(30, 5), 12);
    EXPECT_GT(qGreen(filled.picture.image().pixel(30, 5)), 240);
}

TEST(PathGradient, ShadesFromOutlineToCentre)
{
    GraphicsPath outline;
    outline.AddRectangle(0, 0, 100, 50);
    PathGradientBrush brush(&outline);
    brush.SetCenterColor(Color(kRed));
    const Color surround(kBlue);
    int count = 3;
    ASSERT_EQ(brush.SetSurroundColors(&surround, &count), Ok);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(brush.positionAt(50, 25), 1.0f);
    EXPECT_NEAR(brush.positionAt(0, 25), 0.0f, 1e-3f);
    // The centre is (50, 25) unless set, so (75, 25) is halfway to the right edge and (50, 12.5)
    // halfway to the top.
    EXPECT_NEAR(brush.positionAt(75, 25), 0.5f, 1e-2f);
    EXPECT_NEAR(brush.positionAt(50, 12.5f), 0.5f, 1e-2f);
    const Filled filled(brush, outline, 100, 50);
    EXPECT_GT(filled.red(50, 25), 240);
    EXPECT_GT(filled.blue(0, 25), 240);

    // Inside the focus scales the centre colour fills.
    brush.SetFocusScales(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(brush.positionAt(70, 25), 1.0f);
    // With scales of 0.5 the inner box runs from x 25 to 75, and 87.5 lies halfway from there to
    // the edge at 100.
    EXPECT_NEAR(brush.positionAt(87.5f, 25), 0.5f, 1e-2f);
    // A centre off the middle moves the peak.
    brush.SetCenterPoint({20, 25});
    EXPECT_FLOAT_EQ(brush.positionAt(20, 25), 1.0f);
    EXPECT_NEAR(brush.positionAt(0, 25), 0.0f, 1e-3f);
}

TEST(ImageAttributesTest, KeyMatrixAndGamma)
{
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 255, 255));
    picture.setPixel(1, 0, qRgba(100, 200, 50, 255));
    picture.setPixel(2, 0, qRgba(128, 128, 128, 128));
    ImageAttributes keyed;
    // The key is a range per channel: red and blue from 0xF0 to 0xFF with green at 0. The first
    // pixel falls inside and turns transparent; (100, 200, 50) lies outside and stays.
    keyed.SetColorKey(Color(0xFFF000F0u), Color(0xFFFF00FFu));
    const QImage a = keyed.apply(picture);
    EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0);
    EXPECT_EQ(a.pixel(1, 0), qRgba(100, 200, 50, 255));

    ImageAttributes grey;
    ColorMatrix matrix;
    // Rows are the source channels and columns the resulting ones. The same three weights in each
    // of these columns make red, green and blue equal, which is grey.
    for (int column = 0; column < 3; ++column) {
        matrix.m[0][column] = 0.3f;
        matrix.m[1][column] = 0.59f;
        matrix.m[2][column] = 0.11f;
    }
    // Carries alpha over unchanged, which the half-transparent third pixel checks.
    matrix.m[3][3] = 1.0f;
    ASSERT_EQ(grey.SetColorMatrix(&matrix), Ok);
    EXPECT_EQ(grey.SetColorMatrix(nullptr), InvalidParameter);
    const QImage g = grey.apply(picture);
    // 30 + 118 + 5.5 = 153.5; adding 0.5 before the cast rounds to the nearest whole value.
    const int expected = static_cast<int>(0.3 * 100 + 0.59 * 200 + 0.11 * 50 + 0.5);
    EXPECT_EQ(g.pixel(1, 0), qRgba(expected, expected, expected, 255));
    EXPECT_EQ(qAlpha(g.pixel(2, 0)), 128);

    ImageAttributes gamma;
    gamma.SetGamma(2.0f);
    // (128 / 255)^2 * 255 is about 64.3.
    EXPECT_EQ(qRed(gamma.apply(picture).pixel(2, 0)), 64);
    EXPECT_EQ(gamma.SetGamma(0.0f), InvalidParameter);
}

TEST(ImageAttributesTest, TheRemapTableReplacesExactColoursOnly)
{
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255));
    // This pixel and the next miss opaque black by a single step, one in red and the other in
    // alpha, so a match with a tolerance would change them.
    picture.setPixel(1, 0, qRgba(1, 0, 0, 255));
    picture.setPixel(2, 0, qRgba(0, 0, 0, 254));
    ImageAttributes remapped;
    const Gdiplus::ColorMap blackToClear{Color(255, 0, 0, 0), Color(0, 0, 0, 0)};
    ASSERT_EQ(remapped.SetRemapTable(1, &blackToClear, ColorAdjustTypeBitmap), Ok);
    EXPECT_EQ(remapped.SetRemapTable(1, nullptr), InvalidParameter);
    const QImage r = remapped.apply(picture);
    EXPECT_EQ(qAlpha(r.pixel(0, 0)), 0);
    EXPECT_EQ(r.pixel(1, 0), qRgba(1, 0, 0, 255));
    EXPECT_EQ(qAlpha(r.pixel(2, 0)), 254);
}

TEST(ImageAttributesTest, DrawImageAppliesThemWhileScaling)
{
    qtTestApp();
    Bitmap source(2, 1);
    source.SetPixel(0, 0, Color(0xFFFF00FFu));
    source.SetPixel(1, 0, Color(0xFF00FF00u));
    Bitmap target(4, 2);
    target.image().fill(qRgba(0, 0, 255, 255));
    ImageAttributes keyed;
    // Equal ends make the key a single colour.
    keyed.SetColorKey(Color(0xFFFF00FFu), Color(0xFFFF00FFu));
    {
        // The block ends the painting before the target's pixels are read.
        Graphics graphics(&target);
        graphics.DrawImage(&source, Rect{0, 0, 4, 2}, 0, 0, 2, 1, UnitPixel, &keyed);
    }
    // The source is doubled in both directions. Its keyed left pixel lets the blue target show
    // through, while the right one lands as green.
    EXPECT_EQ(target.image().pixel(0, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(target.image().pixel(3, 1), qRgba(0, 255, 0, 255));
}

TEST(HlsColours, ConvertOnThe240Scale)
{
    struct Case {
        COLORREF rgb;
        WORD hue;
        WORD luminance;
        WORD saturation;
    };
    // Hue runs round a circle of 240, so red, green and blue sit at 0, 80 and 160; greys have no
    // hue and answer 160. Luminance is the mean of the largest and smallest channel: for pure red
    // that is half of 255, or 120 of 240.
    for (const Case c : {Case{RGB(255, 0, 0), 0, 120, 240}, Case{RGB(0, 255, 0), 80, 120, 240},
                         Case{RGB(0, 0, 255), 160, 120, 240}, Case{RGB(255, 255, 255), 160, 240, 0},
                         Case{RGB(0, 0, 0), 160, 0, 0}, Case{RGB(128, 128, 128), 160, 120, 0}}) {
        WORD h = 0;
        WORD l = 0;
        WORD s = 0;
        colorhls::ColorRGBToHLS(c.rgb, &h, &l, &s);
        EXPECT_EQ(h, c.hue) << std::hex << c.rgb;
        EXPECT_EQ(l, c.luminance) << std::hex << c.rgb;
        EXPECT_EQ(s, c.saturation) << std::hex << c.rgb;
        const COLORREF back = colorhls::ColorHLSToRGB(h, l, s);
        // A scale of 240 steps cannot hold 256 levels exactly, so the way back may be off by one.
        EXPECT_NEAR(GetRValue(back), GetRValue(c.rgb), 1);
        EXPECT_NEAR(GetGValue(back), GetGValue(c.rgb), 1);
        EXPECT_NEAR(GetBValue(back), GetBValue(c.rgb), 1);
    }
    // Out of range counts as the top of the scale.
    EXPECT_EQ(colorhls::ColorHLSToRGB(0, 500, 0), RGB(255, 255, 255));
}
