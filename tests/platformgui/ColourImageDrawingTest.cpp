/*
 * Compares the drawing of CDC on images pixel by pixel with a reference. Fills and wide lines are
 * measured against QPainter on an equal image, while thin lines are measured against the same
 * lines drawn on a 24-bit image. Each picture starts from the same pattern, so a stray pixel
 * outside the shape shows up as well as a missing one. The viewport origin is varied to check
 * shifting together with clipping.
 */
#include "platform/gui/CDC.h"
#include "platformgui/QtTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A context straight over an image of the test's, in any format.
class ImageContext : public CDC {
public:
    // The context draws into the caller's image, so the image has to be declared before the
    // context and outlive it.
    explicit ImageContext(QImage& image) { setTarget(&image); }
};

// A pattern the fills must leave alone outside their rectangles.
QImage patterned(QImage::Format format)
{
    QImage image(23, 17, format);
    // Neighbouring pixels differ, and red and green need no mask: they reach at most 22 * 11 = 242
    // and 16 * 13 = 208. Only the product can pass 255, as 22 * 16 = 352 does, which is cut to 96.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 11, y * 13, (x * y) & 0xFF));
    return image;
}

TEST(ColourImageDrawingTest, FillsMatchThePaintersPixelsInEveryFormat)
{
    qtTestApp();
    struct Case {
        RECT rect;
        POINT origin;
    };
    const Case cases[] = {
        {{2, 3, 9, 8}, {0, 0}},        // inside
        {{-5, -4, 6, 5}, {0, 0}},      // over the top left corner
        {{15, 10, 400, 300}, {0, 0}},  // beyond the bottom right
        {{0, 0, 23, 17}, {0, 0}},      // the whole image
        {{4, 4, 4, 9}, {0, 0}},        // no width
        {{9, 3, 2, 8}, {0, 0}},        // right of its right edge
        {{2, 3, 9, 8}, {6, -2}},       // shifted by the viewport
        {{-40, 5, -30, 9}, {35, 0}},   // brought in by the viewport
        {{-100000, -100000, 100000, 100000}, {0, 0}},
    };
    const COLORREF colour = RGB(200, 30, 170);
    for (QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        for (const Case& c : cases) {
            QImage ours = patterned(format);
            ImageContext dc(ours);
            dc.SetViewportOrg(c.origin.x, c.origin.y);
            dc.FillSolidRect(c.rect, colour);

            QImage painted = patterned(format);
            {
                // The inner block ends the painter before the image is compared.
                QPainter painter(&painted);
                painter.translate(c.origin.x, c.origin.y);
                // QRect built from two points includes both corners, whereas the right and bottom
                // of a RECT lie outside it, hence the - 1. The first case, 2,3,9,8, covers x from
                // 2 to 8 and y from 3 to 7.
                painter.fillRect(QRect(QPoint(c.rect.left, c.rect.top), QPoint(c.rect.right - 1, c.rect.bottom - 1)),
                                 QColor(200, 30, 170));
            }
            EXPECT_TRUE(ours == painted) << "format " << format << ", rect " << c.rect.left << "," << c.rect.top
                                         << "," << c.rect.right << "," << c.rect.bottom << " at " << c.origin.x
                                         << "," << c.origin.y;
        }
    }
}

// Segments in every direction, some leaving the image, joined as a sweep
// joins its samples; the picture as 32-bit words.
QImage drawnLines(QImage::Format format, POINT origin)
{
    const POINT points[] = {{1, 1}, {20, 4}, {3, 15}, {3, 2}, {-6, 9}, {30, 12}, {12, -3}, {12, 12}, {22, 16}};
    QImage image = patterned(format);
    ImageContext dc(image);
    CPen pen(PS_SOLID, 1, RGB(10, 250, 90));
    dc.SelectObject(&pen);
    dc.SetViewportOrg(origin.x, origin.y);
    dc.MoveTo(points[0].x, points[0].y);
    // The loop starts again at points[0], so the first LineTo has no length and must give the same
    // pixels in every format too.
    for (const POINT& p : points)
        dc.LineTo(p.x, p.y);
    // The pen is destroyed before the context, being declared after it, so it is taken out of the
    // context first.
    dc.SelectObject(static_cast<CPen*>(nullptr));
    // One common format lets the results be compared by colour, whatever layout they were drawn
    // in.
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(ColourImageDrawingTest, ThinLinesPlotTheSamePixelsInEveryFormat)
{
    qtTestApp();
    for (POINT origin : {POINT{0, 0}, POINT{-4, 3}}) {
        // A 24-bit image takes the lines one pixel at a time.
        const QImage reference = drawnLines(QImage::Format_RGB888, origin);
        // Without any line drawn, all formats would agree trivially; this makes sure that the
        // reference really differs from the bare pattern.
        ASSERT_FALSE(reference == patterned(QImage::Format_RGB32));
        for (QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
            EXPECT_TRUE(drawnLines(format, origin) == reference) << "format " << format << " at " << origin.x;
    }
}

TEST(ColourImageDrawingTest, WideLinesAlongAnAxisMatchThePaintersPixels)
{
    qtTestApp();
    struct Line {
        POINT from, to;
    };
    // Both directions on both axes, odd and even ends, across the edges.
    const Line lines[] = {
        {{8, 5}, {8, 14}}, {{8, 14}, {8, 5}}, {{5, 8}, {14, 8}}, {{14, 8}, {5, 8}}, {{7, 2}, {7, 9}},
        {{3, 3}, {20, 3}}, {{0, -5}, {0, 30}}, {{22, 4}, {22, 12}}, {{-3, 16}, {30, 16}}, {{11, 6}, {11, 7}},
    };
    // Odd and even widths centre differently on a line, so both kinds are tried: 6 widths, 10
    // lines and 2 origins give 120 comparisons.
    for (int width = 2; width <= 7; ++width) {
        for (const Line& line : lines) {
            for (POINT origin : {POINT{0, 0}, POINT{3, -2}}) {
                QImage ours = patterned(QImage::Format_RGB32);
                ImageContext dc(ours);
                CPen pen(PS_SOLID, width, RGB(250, 240, 10));
                dc.SelectObject(&pen);
                dc.SetViewportOrg(origin.x, origin.y);
                dc.MoveTo(line.from.x, line.from.y);
                dc.LineTo(line.to.x, line.to.y);
                dc.SelectObject(static_cast<CPen*>(nullptr));

                QImage painted = patterned(QImage::Format_RGB32);
                {
                    QPainter painter(&painted);
                    painter.translate(origin.x, origin.y);
                    // A QPen has a square cap unless told otherwise, so the reference reaches past
                    // both end points by about half the width, and the lines of CDC have to do the
                    // same.
                    QPen qpen(QColor(250, 240, 10));
                    qpen.setWidth(width);
                    painter.setPen(qpen);
                    painter.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
                }
                EXPECT_TRUE(ours == painted) << "width " << width << " from " << line.from.x << "," << line.from.y
                                             << " to " << line.to.x << "," << line.to.y << " at " << origin.x;
            }
        }
    }
}

} // namespace
