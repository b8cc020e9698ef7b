#pragma once

#include "Display/CDisplayB.h"
#include "Display/CDisplaySplitHalves.h"

// The B display shown twice side by side in one window: the left half the
// B image with the colour image over it, the right half the B image alone.
class CDisplayBColorSplit : public CDisplaySplitHalves<CDisplayB> {
public:
    void Process() override;
    // Its halves are merged straight into the images Draw reads.
    bool MergesOffScreen() const override { return false; }
    bool ProcessCineStore(int, int frame, int, int) override;

private:
    // B into the B-only half, then colour over B into the left half.
    void MergeHalves(const unsigned char* colourData, bool colour);
};
