/* A research program in C: start-up, probe, gain curve, a sequence of 16
   lines, shut-down. Prints the sequence's frame size; exits non-zero on the
   first step that fails. */
#include "raxa/raxa.h"

#include <stdio.h>
#include <string.h>

static int fail(const char* step)
{
    fprintf(stderr, "%s failed\n", step);
    raxaShutdown();
    return 1;
}

int main(int argc, char** argv)
{
    raxaTransmitParams tp;
    raxaReceiveParams rp;
    raxaLineInfo line;
    int i;
    int frameSize;
    if (argc < 2)
        return fail("usage: raxa_c_sequence <firmware folder>");
    if (!raxaInit(argv[1], 3, 3, 0, 64, 0, 4, 16))
        return fail("raxaInit");
    if (!raxaSelectProbe(1))
        return fail("raxaSelectProbe");
    if (!raxaAddTGCFixed(0.5))
        return fail("raxaAddTGCFixed");
    if (!raxaBeginSequence())
        return fail("raxaBeginSequence");
    memset(&tp, 0, sizeof tp);
    memset(&rp, 0, sizeof rp);
    tp.aperture = 32;
    tp.focusDistance = 30000;
    tp.frequency = 5000000;
    tp.speedOfSound = 1540;
    tp.tableIndex = -1;
    rp.aperture = 32;
    rp.fnumber = 20;
    rp.acquisitionDepth = 40000;
    rp.speedOfSound = 1540;
    rp.channelMask[0] = -1;
    rp.channelMask[1] = -1;
    rp.tableIndex = -1;
    rp.numChannels = 64;
    rp.weightType = 1;
    for (i = 0; i < 16; ++i) {
        tp.centerElement = 8.0 * i;
        rp.centerElement = 8.0 * i;
        if (!raxaAddLine(tp, rp, &line))
            return fail("raxaAddLine");
    }
    frameSize = raxaEndSequence();
    if (frameSize <= 0)
        return fail("raxaEndSequence");
    printf("frame size %d\n", frameSize);
    raxaShutdown();
    return 0;
}
