// A stand-in for the on-screen keyboard: waits until it is ended. Built
// twice: once leaving on SIGTERM (the default), once ignoring it
// (KVZ_KEYBOARD_IGNORES_TERM), so only SIGKILL ends it.
#include <csignal>
#include <unistd.h>

int main()
{
#ifdef KVZ_KEYBOARD_IGNORES_TERM
    std::signal(SIGTERM, SIG_IGN);
#endif
    for (;;)
        pause();
}
