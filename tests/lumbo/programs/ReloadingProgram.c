/* A program of a researcher's own that loads the SDK with dlopen(), images
   B, closes the library without shutting the SDK down, then opens it again.
   Usage: lumbo_reloading_program SETTINGS LIBRARY
   Ends 0 when the library stayed loaded, imaging went on meanwhile and the
   library opened again is the same SDK, which then shuts down; 2 when the
   SDK did not start or image, 3 when dlclose() unloaded it, 4 when imaging
   stopped with the close, 5 when the library opened again was another SDK. */
#define _POSIX_C_SOURCE 200809L

#include "CountedImages.h"
#include "lumbo/lumbo.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

/* Whether the process maps the SDK's library. */
static int mapped(void)
{
    FILE* maps = fopen("/proc/self/maps", "r");
    char line[4096];
    int found = 0;
    while (maps && fgets(line, sizeof line, maps))
        found = found || strstr(line, "liblumbo.so") != NULL;
    if (maps)
        fclose(maps);
    return found;
}

/* Waits, up to a minute, for more than `count` images. */
static int imagesAfter(int count)
{
    const struct timespec pause = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 6000 && images <= count; ++i)
        nanosleep(&pause, NULL);
    return images > count;
}

typedef int (*Init)(int, const char*, const char*, const char*, const char*, int, int, int, int, int);
typedef int (*Call)(void);
typedef int (*CallWith)(int);
typedef int (*Dimensions)(int, int, int);
typedef void (*SetCallback)(int, LumboDisplayCallback, void*);
typedef void (*Shutdown)(void);

/* The export of that name; the cast passes through a union, as ISO C has
   no conversion from an object pointer to a function pointer. */
static void (*exported(void* library, const char* name))(void)
{
    union {
        void* object;
        void (*function)(void);
    } symbol;
    symbol.object = dlsym(library, name);
    return symbol.function;
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 1;
    void* library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 2;
    char firmware[4096];
    snprintf(firmware, sizeof firmware, "%sfirmware/", argv[1]);
    const Init init = (Init)exported(library, "lumboInit");
    const CallWith selectProbe = (CallWith)exported(library, "lumboSelectProbe");
    const CallWith initMode = (CallWith)exported(library, "lumboInitMode");
    const Dimensions dimensions = (Dimensions)exported(library, "lumboSetDisplayDimensions");
    const SetCallback setCallback = (SetCallback)exported(library, "lumboSetDisplayCallback");
    const Call run = (Call)exported(library, "lumboRunImage");
    if (!init || !init(0x1000000, firmware, argv[1], "", "", 3, 3, 0, 0, 64) || !selectProbe(1) ||
        !initMode(LUMBO_MODE_B) || !dimensions(0, 64, 48))
        return 2;
    setCallback(0, imageReady, NULL);
    if (!run() || !imagesAfter(0))
        return 2;
    dlclose(library);
    if (!mapped())
        return 3;
    if (!imagesAfter(images + 2))
        return 4;
    library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    const Call isImaging = library ? (Call)exported(library, "lumboIsImaging") : NULL;
    if (!isImaging || !isImaging())
        return 5;
    ((Shutdown)exported(library, "lumboShutdown"))();
    dlclose(library);
    return 0;
}
