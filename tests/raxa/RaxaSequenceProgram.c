/* A research program in C: start-up, probe, gain curve, a sequence of 16
   lines, shut-down. Prints the sequence's frame size; exits non-zero on the
   first step that fails. */
#include "RaxaTestRecords.h"
#include "raxa/raxa.h"

#include <stdio.h>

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
    for (i = 0; i < 16; ++i) {
        tp = raxaTestTransmitAt(8.0 * i);
        rp = raxaTestReceiveAt(8.0 * i);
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
