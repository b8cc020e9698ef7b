// The signals that end a run of lumbo-image, which it catches to stop and
// clean up: Ctrl-C, SIGTERM and a closed terminal.
#pragma once

#include <csignal>
#include <initializer_list>

namespace lumbo_image {

inline sigset_t stoppingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

} // namespace lumbo_image
