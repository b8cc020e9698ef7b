#pragma once

#include "brisca/RfToBChain.h"

#include <memory>

class ASRFilter;
class ScanConverter;

// The SDK's one process-wide state: the RF-to-B chain, the scan converter
// with the two frame sizes it was built for, and the speckle filter.
struct BriscaState {
    std::unique_ptr<RfToBChain> chain;
    std::unique_ptr<ScanConverter> converter;
    int samplesPerLine = 0;
    int secondSize = 0;
    std::unique_ptr<ASRFilter> filter;

    static BriscaState& Get();
    void Reset();
};
