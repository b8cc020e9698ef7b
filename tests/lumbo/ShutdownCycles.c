/* A program of a researcher's own that starts the SDK, images B on the
   convex probe with its master preset and shuts the SDK down, as many times
   as asked. It lists the threads left after each shut-down beyond those it
   had before the first start-up, and prints its resident memory after the
   first and the last cycle, and in how many cycles a thread was still
   listed the moment lumboShutdown returned.
   Usage: lumbo_shutdown_cycles SETTINGS CYCLES
   Exit status: 0 when no thread was left after any cycle, 1 when one was,
   2 when a cycle could not image. */
#include "CountedImages.h"
#include "lumbo/lumbo.h"

#include <dirent.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void pause5ms(void)
{
    const struct timespec pause = {0, 5 * 1000 * 1000};
    nanosleep(&pause, NULL);
}

/* Up to a minute for the first picture. */
static int firstImage(void)
{
    for (int tries = 0; tries < 12000 && images == 0; ++tries)
        pause5ms();
    return images > 0;
}

enum { kMaxThreads = 256 };

/* The ids of this process's threads; their count. */
static int threadIds(long ids[kMaxThreads])
{
    DIR* tasks = opendir("/proc/self/task");
    int count = 0;
    if (!tasks)
        return 0;
    for (struct dirent* entry = readdir(tasks); entry; entry = readdir(tasks))
        if (entry->d_name[0] != '.' && count < kMaxThreads)
            ids[count++] = atol(entry->d_name);
    closedir(tasks);
    return count;
}

static int listed(const long* ids, int count, long id)
{
    for (int i = 0; i < count; ++i)
        if (ids[i] == id)
            return 1;
    return 0;
}

/* Cycles whose first read of the list, as lumboShutdown returned, held a
   thread not among those before. */
static int listedAtReturn;

/* Writes the name of every thread not among `before`; how many there are.
   A joined thread can stay listed for a moment after its join: the list is
   read again for up to a second before a thread counts as left. */
static int threadsLeft(const long* before, int beforeCount)
{
    long now[kMaxThreads];
    int left = 0;
    for (int tries = 0; tries < 200; ++tries) {
        const int count = threadIds(now);
        left = 0;
        for (int i = 0; i < count; ++i)
            left += !listed(before, beforeCount, now[i]);
        if (left == 0)
            return 0;
        listedAtReturn += tries == 0;
        pause5ms();
    }
    const int count = threadIds(now);
    for (int i = 0; i < count; ++i) {
        if (listed(before, beforeCount, now[i]))
            continue;
        char path[64], name[64] = "";
        snprintf(path, sizeof path, "/proc/self/task/%ld/comm", now[i]);
        FILE* comm = fopen(path, "r");
        if (comm) {
            if (!fgets(name, sizeof name, comm))
                name[0] = '\0';
            fclose(comm);
        }
        name[strcspn(name, "\n")] = '\0';
        fprintf(stderr, "thread left after lumboShutdown: %s\n", name);
    }
    return left;
}

static long residentKilobytes(void)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kilobytes = 0;
    if (!status)
        return 0;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmRSS:", 6) == 0)
            kilobytes = atol(line + 6);
    fclose(status);
    return kilobytes;
}

static int imageOnce(const char* settings)
{
    char firmware[4096];
    snprintf(firmware, sizeof firmware, "%sfirmware/", settings);
    images = 0;
    if (!lumboInit(0x1000000, firmware, settings, "", "", 3, 3, 0, 0, 64))
        return 0;
    int imaged = lumboActivateProbeConnector(1) && lumboSelectProbe(2) && lumboLoadMasterPreset() &&
                 lumboInitMode(LUMBO_MODE_B) && lumboSetDisplayDimensions(0, 160, 120);
    lumboSetDisplayCallback(0, imageReady, NULL);
    imaged = imaged && lumboRunImage() && firstImage() && lumboStopImage();
    lumboShutdown();
    return imaged;
}

static void* nothing(void* argument)
{
    return argument;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: lumbo_shutdown_cycles SETTINGS CYCLES\n");
        return 100;
    }
    const int cycles = atoi(argv[2]);
    /* ThreadSanitizer's run-time starts a thread of its own with the
       program's first: one started and joined here counts it before. */
    pthread_t first;
    if (pthread_create(&first, NULL, nothing, NULL) != 0 || pthread_join(first, NULL) != 0)
        return 101;
    long before[kMaxThreads];
    const int beforeCount = threadIds(before);
    int left = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (!imageOnce(argv[1])) {
            fprintf(stderr, "cycle %d did not image\n", cycle + 1);
            return 2;
        }
        left += threadsLeft(before, beforeCount);
        if (cycle == 0 || cycle + 1 == cycles)
            printf("resident after cycle %d: %ld kB\n", cycle + 1, residentKilobytes());
    }
    printf("cycles with a thread listed as lumboShutdown returned: %d of %d\n", listedAtReturn, cycles);
    return left ? 1 : 0;
}
