/* A research program in C: one RF line to B, a frame scan-converted and its
   speckle reduced, through the public header alone. */
#include "brisca/brisca.h"

#include <stdio.h>
#include <string.h>

int main(void)
{
    static short rf[1000];
    static unsigned char line[250];
    static unsigned char frame[64 * 200];
    static unsigned char image[128 * 128];
    static unsigned char enhanced[128 * 128];
    int i, written = 0, converted, enhancedOk;

    for (i = 0; i < 1000; ++i)
        rf[i] = (short)((i % 8 < 4) ? 20000 : -20000);
    if (!briscaInitRfToB(5, 5, 4, 40, 1000, 0, 60, 0))
        return 1;
    memset(line, 0xAA, sizeof line);
    if (!briscaProcessRfToB(rf, 2, line))
        return 2;
    for (i = 0; i < 250; ++i)
        written += line[i] != 0xAA;

    memset(frame, 100, sizeof frame);
    briscaInitSC(128, 128, 200, 64, 0, 200, 0, 63, 40000000, 1, 0, 0, 64, 0, 300, 300, 64, 300, 0, 0, 0, 1540);
    converted = briscaScanConvert(frame, image);
    enhancedOk = briscaEnhance(image, enhanced, 128, 128, 3, 8, 50, 0, 10);
    printf("written %d converted %d enhanced %d\n", written, converted, enhancedOk);
    briscaDestroy();
    return 0;
}
