/* A research program in C: the SDK's life cycle without hardware, through
   the public header alone. */
#include "dravel/dravel.h"

#include <stdio.h>

int main(void)
{
    int before = dravelConnect();
    int beforeOpen = dravelIsConnected();
    void* console = dravelInit(2);
    void* kept = dravelInit(7);
    int after;
    unsigned char tgc[8] = {0};

    dravelGetTgc(tgc);
    dravelSetLEDQuarro(12, 1);
    dravelShutdown();
    after = dravelIsConnected();
    printf("queries %d %d console %d type kept %d after %d\n", before, beforeOpen, console != 0, kept == console,
           after);
    return 0;
}
