// Entry point of bench_measurements: a traced area's move, recomputing area
// and circumference, against OpenCV's polygon fill and contour area; and
// calculation solves against muParser evaluating the same formula on constants,
// and statistics of calculations nested up to twenty levels deep;
// the segmentation engines against OpenCV's nearest operations; the auto-trace
// axes against OpenCV's minAreaRect on the same points; the follicle engine
// against OpenCV's blur, flood fill, contour and ellipse fit.

#include "BenchReporter.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return kvzbench::runBenchmarks(argc, argv, "ours/", "Trace move against OpenCV fillPoly + countNonZero + contourArea, calculation solves against muParser with constants, the IMT chain against morphologyEx + GaussianBlur + Canny, the map threshold against threshold (triangle) + resize + filter2D, the fuzzy map against a fixed-range floodFill, the auto-trace axes against minAreaRect, the follicle engine against GaussianBlur + floodFill + findContours + fitEllipse (same run):");
}
