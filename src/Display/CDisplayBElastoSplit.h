#pragma once

#include "Display/CDisplayElasto.h"
#include "Display/CDisplaySplitHalves.h"

// The elastography display shown twice side by side in one window: the left
// half with the strain colours over the B image, the right half the B image
// alone.
class CDisplayBElastoSplit : public CDisplaySplitHalves<CDisplayElasto> {
public:
    // The halves, then the base's text and overlays.
    void Draw(CDC* dc) override;
    void Process() override;
    bool CopyInit(CDisplay* other) override;
    bool ProcessCineStore(int, int frame, int, int) override;

private:
    void ProcessSplit(const CineBlock::Frame& frame);
};
