/*
 * Turns a cine index into a window start and a cursor position, in ECG samples for the B image and
 * in frame columns for the time line. Place does the scrolling for both; DetermineFrameIndex picks
 * the units before it and converts the time-line result afterwards.
 */
#include "Zones/CineFrameWindow.h"

CineFrameWindow::Placement CineFrameWindow::Place(int i, int first, int length, int width)
{
    // With first 10, length 100 and width 40, index 25 gives start 0 and position 15, index 60
    // gives 30 and 20, and index 105 gives 60 and 35.
    const int half = width / 2;
    const int d = i - first;
    if (length < width || d <= half)
        return {0, d};
    if (i > first + length || i <= first + length - half)
        return {i - half - first, half};
    // The last half window: the window stops at the end of the range.
    return {length - width, d - (length - width)};
}

int CineFrameWindow::DetermineFrameIndex(const Inputs& inputs, int index, int* firstColumn, int* position, bool isB)
{
    const int samples = inputs.hasEcg ? inputs.ecgCount : 0;
    const Range& range = isB ? inputs.b : inputs.timeLine;
    const int n = range.frameCount;
    const bool inSamples = inputs.hasEcg && n != 0;
    // For a B image without an ECG or without source frames these stay 0, so the start and the
    // position are 0 too.
    int length = 0;
    int i = 0;
    int first = 0;
    if (!isB) {
        length = range.copied;
        i = index;
        first = range.first;
    } else if (inSamples) {
        // The product is formed in 64 bits because frames times samples can exceed an int.
        length = static_cast<int>(static_cast<long long>(range.copied) * samples / n);
        i = static_cast<int>(static_cast<long long>(index) * samples / n);
        first = static_cast<int>(static_cast<long long>(range.first) * samples / n);
    }
    const Placement placed = Place(i, first, length, isB ? inputs.bWidth : inputs.timeLineWidth);
    if (position)
        *position = placed.position;
    if (isB)
        return inSamples ? first + placed.firstColumn : placed.firstColumn;
    // Stored before the conversion below, so the caller gets a column counted from the first
    // copied frame, not a sample.
    if (firstColumn)
        *firstColumn = placed.firstColumn;
    if (!inSamples)
        return placed.firstColumn;
    if (placed.firstColumn == length - 1)
        return samples - 1;
    // With 200 frames, 1000 samples, first 50 and a window start of 30, the result is 80 * 1000 /
    // 200 = 400.
    return static_cast<int>(static_cast<long long>(first + placed.firstColumn) * samples / n);
}
