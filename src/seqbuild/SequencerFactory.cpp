/*
 * Chooses the sequencer class with a single switch and allocates a new object on each successful
 * call, keeping no record of it. Modes that differ only in settings outside this switch share a
 * class, while others are told apart by a constructor argument.
 */
#include "seqbuild/SequencerFactory.h"

#include "seqbuild/Sequencer4B.h"
#include "seqbuild/SequencerAnatM.h"
#include "seqbuild/SequencerBB.h"
#include "seqbuild/SequencerBBX.h"
#include "seqbuild/SequencerBX.h"
#include "seqbuild/SequencerCC.h"
#include "seqbuild/SequencerColor.h"
#include "seqbuild/SequencerColorM.h"
#include "seqbuild/SequencerFibro.h"
#include "seqbuild/SequencerM.h"
#include "seqbuild/SequencerPW.h"
#include "seqbuild/SequencerTriplex.h"
#include "seqbuild/SequencerVecDop.h"

SequencerFactory::SequencerFactory() = default;

SequencerFactory::~SequencerFactory() = default;

Sequencer* SequencerFactory::createSequencer(int mode)
{
    // The cases cover 0 to 27 without a gap. The argument separates modes 3 and 11 for
    // SequencerPW, 4 and 14 for SequencerTriplex, and 6 and 20 for SequencerBB.
    switch (mode) {
    case 0:  // "B"
    case 5:  // "Panoramic"
    case 13: // "4D"
    case 16: // "Elastography"
    case 18: // "Elastography Comparative"
    case 22: // "Reslice 3D"
    case 23: // "OA"
    case 24: // "Contrast"
    case 25: // "Hex OA"
    case 26: // "Quad OA"
    case 27: // "GPS Tagged Volume Capture"
        return new SequencerB();
    case 1: return new SequencerM();
    case 2:  // "Color Doppler"
    case 12: // "Color Split"
        return new SequencerColor(false);
    case 3: return new SequencerPW(false);
    case 4: return new SequencerTriplex(false);
    case 6: return new SequencerBB(0);
    case 7: return new Sequencer4B();
    case 8: return new SequencerBX();
    case 9: return new SequencerCC();
    case 10: return new SequencerBBX();
    case 11: return new SequencerPW(true);
    case 14: return new SequencerTriplex(true);
    case 15: return new SequencerColorM();
    case 17: return new SequencerAnatM();
    case 19: return new SequencerVecDop();
    case 20: return new SequencerBB(1);
    case 21: return new SequencerFibro();
    // Reached for numbers such as -1 or 28, so callers must check for null before using the
    // result.
    default: return nullptr;
    }
}
