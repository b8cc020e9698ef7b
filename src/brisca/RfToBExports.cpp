/*
 * C entry points for the chain held in BriscaState: lines can be processed once an init has
 * succeeded, and briscaDestroy frees the scan converter and filter too.
 */
#include "brisca/BriscaState.h"
#include "brisca/brisca.h"

#include <new>

int briscaInitRfToB(int startFreq, int endFreq, int cutoffFreq, int samplingFreq, int lineLength,
                    int logCompression, int dynamicRange, int lowerLevel)
{
    const RfToBChain::Setup setup{startFreq,  endFreq, cutoffFreq, samplingFreq, lineLength, logCompression != 0,
                                  dynamicRange, lowerLevel};
    if (!RfToBChain::IsUsable(setup))
        return 0;
    BriscaState& state = BriscaState::Get();
    // The old chain is freed before the new one is built, so the two do not need memory together;
    // a failed build leaves none.
    state.chain.reset();
    try {
        state.chain = std::make_unique<RfToBChain>(setup);
    } catch (const std::bad_alloc&) {
        // A line too long for the memory: the chain stays uninitialised.
        return 0;
    }
    return 1;
}

int briscaProcessRfToB(const short* rf, int decimation, unsigned char* out)
{
    BriscaState& state = BriscaState::Get();
    if (!rf || !out || !state.chain)
        return 0;
    state.chain->Process(rf, decimation, out);
    return 1;
}

int briscaDestroy(void)
{
    BriscaState::Get().Reset();
    return 1;
}
