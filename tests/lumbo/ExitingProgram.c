/* A program of a researcher's own that ends without lumboShutdown: it takes
   the SDK to a state and leaves the way its arguments say, with the status
   they give. The SDK must let the process end as the program asked.
   Usage: lumbo_exiting_program SETTINGS STATE ENDING STATUS
   STATE: started, probe, ready (B set up), imaging, stopped
   ENDING: return (from main), exit, atexit-before (lumboShutdown registered
   before lumboInit), atexit-after (registered after it), exit-in-display
   and exit-in-raw (exit() called in the display or raw-data callback;
   imaging only), fork-exit and fork-return (a child forked there calls the
   SDK, which refuses it, and exits or returns from main with STATUS + 1;
   the parent waits for it and ends with STATUS, or 103 when the child did
   not end as it said, 104 when the SDK took the child's call);
   fork-init, where the child calls lumboInit once the parent has shut
   the SDK down, and is refused all the same */
#include "CountedImages.h"
#include "lumbo/lumbo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* The status a callback ends the program with. */
static int callbackStatus;

static void exitInDisplay(void* user, int frameCounter, int frameExtra)
{
    (void)user;
    (void)frameCounter;
    (void)frameExtra;
    exit(callbackStatus);
}

static void exitInRaw(void* user, void* data, int blockIndex, unsigned int tag)
{
    (void)user;
    (void)data;
    (void)blockIndex;
    (void)tag;
    exit(callbackStatus);
}

/* The child's part of a fork: 0 when the SDK refused its calls. */
static int callInChild(void)
{
    if (lumboGetNumParams() != 0 || lumboIsImaging() != 0 || lumboStopImage() != 0)
        return 104;
    lumboShutdown();
    return 0;
}

/* Waits for the child: status where it ended with status + 1, 104 where it
   ended with 104 (the SDK let it in), 103 for any other end. */
static int childEnded(pid_t child, int status)
{
    int childStatus = 0;
    if (waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus))
        return 103;
    if (WEXITSTATUS(childStatus) == 104)
        return 104;
    return WEXITSTATUS(childStatus) == status + 1 ? status : 103;
}

/* Forks; once the parent has shut the SDK down, the child's start-up is
   refused as well: the child ends with status + 1 then, 104 when it
   started. The parent ends with status once the child has. */
static int forkInitAfterShutdown(const char* settings, int status)
{
    int shutDown[2];
    if (pipe(shutDown) != 0)
        return 105;
    const pid_t child = fork();
    if (child < 0)
        return 105;
    if (child == 0) {
        char done;
        close(shutDown[1]);
        if (read(shutDown[0], &done, 1) != 1)
            exit(105);
        char firmware[4096];
        snprintf(firmware, sizeof firmware, "%sfirmware/", settings);
        exit(lumboInit(0x1000000, firmware, settings, "", "", 3, 3, 0, 0, 64) ? 104 : status + 1);
    }
    close(shutDown[0]);
    lumboShutdown();
    const char done = 1;
    if (write(shutDown[1], &done, 1) != 1)
        return 105;
    close(shutDown[1]);
    return childEnded(child, status);
}

/* Forks; the child ends with status + 1 (by exit(), or by its return from
   main with what this gives it), the parent gives the status it ends with
   once the child has ended. */
static int forkAndWait(int status, int byExit)
{
    const pid_t child = fork();
    if (child < 0)
        return 105;
    if (child == 0) {
        const int refused = callInChild();
        if (byExit)
            exit(refused ? refused : status + 1);
        return refused ? refused : status + 1;
    }
    return childEnded(child, status);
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
    callbackStatus = status;
    if (strcmp(ending, "exit-in-display") == 0)
        lumboSetDisplayCallback(0, exitInDisplay, NULL);
    if (strcmp(ending, "exit-in-raw") == 0)
        lumboSetRawDataCallback(exitInRaw, NULL);
    if (strncmp(ending, "exit-in-", 8) == 0) {
        /* The callback ends the program; a minute without it is a failure. */
        sleep(60);
        return 106;
    }
    if (strcmp(ending, "fork-init") == 0)
        return forkInitAfterShutdown(argv[1], status);
    if (strncmp(ending, "fork-", 5) == 0)
        return forkAndWait(status, strcmp(ending, "fork-exit") == 0);
    return status;
}
