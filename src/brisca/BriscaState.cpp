/*
 * Hands out the one BriscaState, built on the first Get, and empties it on Reset.
 */
#include "brisca/BriscaState.h"

#include "adaptfilt/ASRFilter.h"
#include "imgchain/ScanConverter.h"

BriscaState& BriscaState::Get()
{
    static BriscaState state;
    return state;
}

void BriscaState::Reset()
{
    chain.reset();
    converter.reset();
    samplesPerLine = 0;
    secondSize = 0;
    filter.reset();
}
