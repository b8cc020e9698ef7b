/* A transmit and a receive of 32 elements at an element, 40 mm deep, each
   adding a new table entry: the lines of the tests and of the C program. */
#ifndef RAXA_TEST_RECORDS_H
#define RAXA_TEST_RECORDS_H

#include "raxa/raxa.h"

#include <string.h>

static inline raxaTransmitParams raxaTestTransmitAt(double element)
{
    raxaTransmitParams tp;
    memset(&tp, 0, sizeof tp);
    tp.centerElement = element;
    tp.aperture = 32;
    tp.focusDistance = 30000;
    tp.frequency = 5000000;
    tp.speedOfSound = 1540;
    tp.tableIndex = -1;
    return tp;
}

static inline raxaReceiveParams raxaTestReceiveAt(double element)
{
    raxaReceiveParams rp;
    memset(&rp, 0, sizeof rp);
    rp.centerElement = element;
    rp.aperture = 32;
    rp.fnumber = 20;
    rp.acquisitionDepth = 40000;
    rp.speedOfSound = 1540;
    rp.channelMask[0] = -1;
    rp.channelMask[1] = -1;
    rp.tableIndex = -1;
    rp.numChannels = 64;
    rp.weightType = 1;
    return rp;
}

#endif
