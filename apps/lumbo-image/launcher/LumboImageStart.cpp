// lumbo-image as the user starts it: holds back the signals that end a run
// (StoppingSignals.h) and runs the program proper, lumbo-image-run beside
// it, in its place. That one loads several hundred libraries before its
// first line of code, a good part of a second on a busy machine; a signal
// that came then would end it unannounced. Held, the signal waits, and the
// program takes it once it can stop cleanly and say what it stopped.
// Nothing but the C library is loaded here, so that the time before the
// signals are held is as short as a program's start can be.
#include "lumbo-image/session/StoppingSignals.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int, char** argv)
{
    const sigset_t held = lumbo_image::stoppingSignals();
    sigprocmask(SIG_BLOCK, &held, nullptr);
    // The program proper lies in this one's own folder.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    ssize_t folder = length > 0 && length < static_cast<ssize_t>(sizeof path) ? length : 0;
    while (folder > 0 && path[folder - 1] != '/')
        --folder;
    constexpr char kProgram[] = "lumbo-image-run";
    if (folder <= 0 || static_cast<std::size_t>(folder) + sizeof kProgram > sizeof path) {
        std::fprintf(stderr, "lumbo-image: cannot find the folder it was started from: %s\n",
                     length < 0 ? std::strerror(errno) : "its path is too long");
        return 1;
    }
    std::memcpy(path + folder, kProgram, sizeof kProgram);
    execv(path, argv);
    std::fprintf(stderr, "lumbo-image: cannot run %s: %s\n", path, std::strerror(errno));
    return 1;
}
