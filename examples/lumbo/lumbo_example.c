/* A program of its own against the installed imaging SDK: starts it on the
   simulated board (no card present), selects the convex probe, images B,
   saves one picture as a PGM file, then images colour and shuts down.
   Usage: lumbo_example SETTINGS_FOLDER PICTURE.pgm
   SETTINGS_FOLDER: a copy of share/lumbo/defaults (the SDK writes user
   presets into it), holding the firmware in its firmware/ folder. */
/* nanosleep is POSIX's, not C11's: declared under -std=c11 only when asked for. */
#define _POSIX_C_SOURCE 200809L

#include <lumbo/lumbo.h>

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { WIDTH = 320, HEIGHT = 240, CONVEX = 2 };

/* Counted on the SDK's processing thread, read on this one. */
static atomic_int images;

static void imageReady(void* user, int frameCounter, int frameExtra)
{
    (void)user;
    (void)frameCounter;
    (void)frameExtra;
    ++images;
}

/* Waits up to a minute for the displays' next few images. */
static int waitForImages(int count)
{
    const struct timespec pause = {0, 10 * 1000 * 1000};
    int until = images + count;
    for (int tries = 0; tries < 6000 && images < until; ++tries)
        nanosleep(&pause, NULL);
    return images >= until;
}

static int fail(const char* what)
{
    fprintf(stderr, "lumbo_example: %s failed\n", what);
    lumboShutdown();
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: lumbo_example SETTINGS_FOLDER PICTURE.pgm\n");
        return 2;
    }
    char firmware[4096];
    snprintf(firmware, sizeof firmware, "%s/firmware/", argv[1]);
    /* 32 MB of cine; generation 3, PCI revision 3, 64 channels. */
    if (!lumboInit(32 << 20, firmware, argv[1], "", "", 3, 3, 0, 0, 64))
        return fail("lumboInit");

    int connector = 0;
    while (connector < 3 && lumboGetProbeID(connector) != CONVEX)
        ++connector;
    if (connector == 3 || !lumboActivateProbeConnector(connector) || !lumboSelectProbe(CONVEX))
        return fail("selecting the convex probe");
    /* The probe's own settings (its Doppler frequency among them). */
    if (!lumboLoadMasterPreset())
        return fail("loading the probe's master preset");

    if (!lumboInitMode(LUMBO_MODE_B) || !lumboSetDisplayDimensions(0, WIDTH, HEIGHT))
        return fail("setting up B");
    lumboSetDisplayCallback(0, imageReady, NULL);
    if (!lumboRunImage() || !waitForImages(3))
        return fail("imaging B");

    unsigned char* grey = malloc(WIDTH * HEIGHT);
    void* buffer = grey;
    int grabbed = grey && lumboGetBwImage(0, &buffer, 0);
    FILE* picture = grabbed ? fopen(argv[2], "wb") : NULL;
    if (picture) {
        fprintf(picture, "P5\n%d %d\n255\n", WIDTH, HEIGHT);
        grabbed = fwrite(grey, 1, WIDTH * HEIGHT, picture) == WIDTH * HEIGHT;
        grabbed = fclose(picture) == 0 && grabbed;
    }
    free(grey);
    if (!picture || !grabbed)
        return fail("saving the B picture");

    /* Colour's display 0 is the B display made again, keeping its size and
       callback across the change of mode (a compound mode's display 0 is
       another display: it would start 0 x 0, without a callback). */
    if (!lumboInitMode(LUMBO_MODE_COLOR) || !lumboRunImage() || !waitForImages(2))
        return fail("imaging colour");
    lumboStopImage();
    lumboShutdown();
    printf("lumbo_example: saved %s; %d images\n", argv[2], images);
    return 0;
}
