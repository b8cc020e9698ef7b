#pragma once

// Places a frame of a saved cine in a scrolling window as wide as the image
// it is shown in: which column comes first and where the cursor stands.
// The window follows the frame, held at its middle, until the end of the
// range comes into view.
class CineFrameWindow {
public:
    // What the save knows of one display copy.
    struct Range {
        int frameCount = 0;  // frames of the source display
        int copied = 0;      // frames copied
        int first = 0;       // first frame copied
    };
    struct Inputs {
        int bWidth = 0;         // width of the first image's rectangle
        int timeLineWidth = 0;  // width of the second image's rectangle
        Range b;                // the first display copy
        Range timeLine;         // the last display copy
        bool hasEcg = false;    // the cine copy has an ECG zone
        int ecgCount = 0;       // the ECG zone's cine sample count
    };
    struct Placement {
        int firstColumn = 0;
        int position = 0;
    };

    // The first column and position of index i in a window of width columns
    // over length columns starting at first.
    static Placement Place(int i, int first, int length, int width);
    // For the B image (isB), an ECG window in samples when there is an ECG:
    // the result is its first sample, position the cursor column. For the
    // time-line display, the first column goes to firstColumn (when given)
    // and the result is the ECG sample of that column (the last sample for
    // the last column), or the column itself without an ECG.
    static int DetermineFrameIndex(const Inputs& inputs, int index, int* firstColumn, int* position, bool isB);
};
