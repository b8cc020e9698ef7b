/* A program of a researcher's own that ends without lumboShutdown: it takes
   the SDK to a state and leaves the way its arguments say, with the status
   they give. The SDK must let the process end as the program asked.
   Usage: lumbo_exiting_program SETTINGS STATE ENDING STATUS
   STATE: started, probe, ready (B set up), imaging, stopped
   ENDING: return (from main), exit, atexit-before (lumboShutdown registered
   before lumboInit), atexit-after (registered after it) */
#include "lumbo/lumbo.h"

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Counted on the SDK's processing thread, read on this one. */
static atomic_int images;

static void imageReady(void* user, int frameCounter, int frameExtra)
{
    (void)user;
    (void)frameCounter;
    (void)frameExtra;
    ++images;
}

/* Up to a minute for the first picture. */
static int firstImage(void)
{
    const struct timespec pause = {0, 5 * 1000 * 1000};
    for (int tries = 0; tries < 12000 && images == 0; ++tries)
        nanosleep(&pause, NULL);
    return images > 0;
}

static int reach(const char* state)
{
    const int probe = strcmp(state, "started") != 0;
    const int ready = probe && strcmp(state, "probe") != 0;
    const int imaging = ready && strcmp(state, "ready") != 0;
    if (probe && (!lumboActivateProbeConnector(1) || !lumboSelectProbe(2)))
        return 0;
    if (ready && (!lumboInitMode(LUMBO_MODE_B) || !lumboSetDisplayDimensions(0, 160, 120)))
        return 0;
    if (!imaging)
        return 1;
    lumboSetDisplayCallback(0, imageReady, NULL);
    if (!lumboRunImage() || !firstImage())
        return 0;
    return strcmp(state, "stopped") != 0 || lumboStopImage();
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: lumbo_exiting_program SETTINGS STATE ENDING STATUS\n");
        return 100;
    }
    const char* ending = argv[3];
    const int status = atoi(argv[4]);
    if (strcmp(ending, "atexit-before") == 0)
        atexit(lumboShutdown);
    char firmware[4096];
    snprintf(firmware, sizeof firmware, "%sfirmware/", argv[1]);
    if (!lumboInit(0x1000000, firmware, argv[1], "", "", 3, 3, 0, 0, 64))
        return 101;
    if (strcmp(ending, "atexit-after") == 0)
        atexit(lumboShutdown);
    if (!reach(argv[2]))
        return 102;
    if (strcmp(ending, "exit") == 0)
        exit(status);
    return status;
}
