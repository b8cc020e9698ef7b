/* The display callback of the C programs the tests run as a researcher's
   own: it counts the images, on the SDK's processing thread, for the
   program's thread to read. */
#ifndef LUMBO_TEST_COUNTED_IMAGES_H
#define LUMBO_TEST_COUNTED_IMAGES_H

#include <stdatomic.h>

static atomic_int images;

static void imageReady(void* user, int frameCounter, int frameExtra)
{
    (void)user;
    (void)frameCounter;
    (void)frameExtra;
    ++images;
}

#endif
