/* The public header is plain C: this file includes it and takes the address
   of every export under its declared type. */
#include "brisca/brisca.h"

int briscaExportsSeenFromC(void)
{
    int (*init)(int, int, int, int, int, int, int, int) = briscaInitRfToB;
    int (*process)(const short*, int, unsigned char*) = briscaProcessRfToB;
    int (*destroy)(void) = briscaDestroy;
    int (*initSC)(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                  int, int, int) = briscaInitSC;
    int (*convert)(const unsigned char*, unsigned char*) = briscaScanConvert;
    int (*enhance)(const unsigned char*, unsigned char*, int, int, int, int, int, int, int) = briscaEnhance;
    return init && process && destroy && initSC && convert && enhance;
}
