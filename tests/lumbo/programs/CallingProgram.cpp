// A C++ program of a researcher's own that calls the SDK where a call could
// wait for itself or for a thread it must join: from a callback, from a
// destructor at a thread's end, while a signal comes. It ends 0 when every
// call answered as the SDK says it does, else with the code of the step
// that did not; a step that hangs ends it with 90 after a minute.
// Usage: lumbo_calling_program SETTINGS CASE
// CASE:
//   cine-display, cine-other-display (M mode: display 1 from display 0's
//   callback), cine-raw, cine-pre-run: lumboProcessCineImage there; ends 0
//   when it gave 1 (in the pre-run callback for frame 0, after a call for
//   the place the cine stands at, which may be refused).
//   tls-before, tls-after, key: a worker starts the SDK, images and ends;
//   a thread_local made before or after its lumboInit, or a pthread key,
//   shuts the SDK down at its end.
//   display-tls-shutdown, display-tls-getter, raw-tls-shutdown,
//   raw-tls-getter: a thread_local made in that callback calls
//   lumboShutdown or lumboGetParam at the SDK's thread's end.
//   In all of these the main thread then calls the SDK again, starts it
//   anew and shuts it down.
//   stuck-stop-none, stuck-stop-exit: the display callback never returns
//   once the main thread calls lumboStopImage ("stopping" on stdout);
//   calls-none, calls-flag, calls-exit: the main thread calls getters and
//   setters ("calling" on stdout). The signal comes from outside: without
//   a handler, with one that sets a flag (ends 3) or one that calls
//   exit(2).
//   exit-stuck-callback, exit-stuck-stop: the main thread calls exit(4)
//   while the display callback never returns, or while another thread
//   waits behind it in lumboStopImage.
//   raise-display-none, raise-display-exit, raise-raw-none, raise-raw-exit:
//   raise(SIGINT) in that callback, without a handler or with one that
//   calls exit(2).
#include "lumbo/lumbo.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string settings;
std::string kase;
std::atomic<int> images{0};
std::atomic<int> rawFrames{0};
// The result of the call made in a callback; -2 before it.
std::atomic<int> result{-2};
std::atomic<bool> callNow{false};
std::atomic<bool> stuck{false};
volatile sig_atomic_t signalled = 0;

bool has(const char* part)
{
    return kase.find(part) != std::string::npos;
}

void countImage(void*, int, int);

bool startAndImage(int mode)
{
    const std::string firmware = settings + "firmware/";
    if (!lumboInit(0x1000000, firmware.c_str(), settings.c_str(), "", "", 3, 3, 0, 0, 64))
        return false;
    if (!lumboActivateProbeConnector(1) || !lumboSelectProbe(2) || !lumboInitMode(mode) ||
        !lumboSetDisplayDimensions(0, 160, 120))
        return false;
    if (mode == LUMBO_MODE_M && !lumboSetDisplayDimensions(1, 160, 120))
        return false;
    lumboSetDisplayCallback(0, countImage, nullptr);
    return lumboRunImage() != 0;
}

template <typename Done>
bool waitFor(Done done)
{
    for (int tries = 0; tries < 2000 && !done(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// The call made in a callback, once the main thread asks for it: the
// frame its own display's cine stands at; another display's newest frame,
// as that one's cine may stand past it, where its next frame goes.
void callOnce(int display, bool own)
{
    if (callNow.exchange(false))
        result = lumboProcessCineImage(display, own ? -1 : lumboGetDisplayFrameCount(display));
}

// Calls at a thread's end what the case names.
struct AtThreadEnd {
    bool made = false;
    ~AtThreadEnd()
    {
        if (!made)
            return;
        if (has("getter"))
            lumboGetParam("b-depth");
        else
            lumboShutdown();
    }
};

void countImage(void*, int, int)
{
    ++images;
    if (has("display-tls")) {
        thread_local AtThreadEnd atEnd;
        atEnd.made = true;
    }
    if (has("raise-display") && images == 3)
        raise(SIGINT);
    if (has("stuck") && stuck)
        for (;;)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    callOnce(has("other") ? 1 : 0, !has("other"));
}

void countRaw(void*, void*, int, unsigned)
{
    ++rawFrames;
    if (has("raw-tls")) {
        thread_local AtThreadEnd atEnd;
        atEnd.made = true;
    }
    if (has("raise-raw") && rawFrames == 3)
        raise(SIGINT);
    if (has("cine-raw"))
        callOnce(0, true);
}

// The SDK answers again on this thread and starts anew.
int answersAfterwards()
{
    if (lumboIsImaging() != 0 || lumboGetParam("b-depth") != -1)
        return 30;
    images = 0;
    if (!startAndImage(LUMBO_MODE_B) || !waitFor([] { return images > 0; }))
        return 31;
    lumboShutdown();
    return 0;
}

int threadEnd()
{
    std::atomic<int> status{0};
    std::thread worker([&status] {
        thread_local AtThreadEnd before;
        if (kase == "tls-before")
            before.made = true;
        if (!startAndImage(LUMBO_MODE_B) || !waitFor([] { return images > 0; })) {
            status = 20;
            return;
        }
        thread_local AtThreadEnd after;
        if (kase == "tls-after")
            after.made = true;
        if (kase == "key") {
            static pthread_key_t key;
            pthread_key_create(&key, [](void*) { lumboShutdown(); });
            pthread_setspecific(key, &key);
        }
    });
    worker.join();
    if (status != 0)
        return status;
    return answersAfterwards();
}

int sdkThreadEnd()
{
    lumboSetRawDataCallback(countRaw, nullptr);
    if (!waitFor([] { return images > 2 && rawFrames > 2; }))
        return 21;
    // The collecting thread ends here, the processing thread at the shut-down.
    if (!lumboStopImage())
        return 22;
    if (lumboGetParam("b-depth") <= 0)
        return 23;
    lumboShutdown();
    return answersAfterwards();
}

int cineCall()
{
    const int display = has("other") ? 1 : 0;
    if (has("pre-run")) {
        if (!waitFor([display] { return lumboGetDisplayFrameCount(display) > 1; }) || !lumboStopImage())
            return 24;
        // The place the cine stands at may hold no frame (refused saying
        // so); a frame it holds is processed.
        lumboSetPreRunCallback(
            [](int) {
                lumboProcessCineImage(0, -1);
                result = lumboProcessCineImage(0, 0);
            },
            0);
        if (!lumboRunImage())
            return 25;
        if (result != 1)
            return 26;
        lumboShutdown();
        return 0;
    }
    if (has("raw"))
        lumboSetRawDataCallback(countRaw, nullptr);
    if (!waitFor([display] { return images > 2 && lumboGetDisplayFrameCount(display) > 1; }))
        return 27;
    callNow = true;
    if (!waitFor([] { return result != -2; }))
        return 28;
    if (result != 1)
        return 29;
    // Imaging goes on after it.
    const int before = images;
    if (!waitFor([before] { return images > before + 2; }) || !lumboStopImage())
        return 32;
    lumboShutdown();
    return 0;
}

void handle(const char* kind)
{
    // Without a handler: the default action, whatever the program was
    // started with.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    if (std::strcmp(kind, "exit") == 0)
        action.sa_handler = [](int) { std::exit(2); };
    else if (std::strcmp(kind, "flag") == 0)
        action.sa_handler = [](int) { signalled = 1; };
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int signals()
{
    handle(kase.substr(kase.rfind('-') + 1).c_str());
    lumboSetRawDataCallback(countRaw, nullptr);
    if (!waitFor([] { return images > 0; }))
        return 40;
    if (has("exit-")) {
        stuck = true;
        const int before = images;
        waitFor([before] { return images > before; });
        if (has("stop"))
            std::thread([] { lumboStopImage(); }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::exit(4);
    }
    if (has("raise")) {
        waitFor([] { return images > 5 && rawFrames > 5; });
        return 41;
    }
    if (has("stuck")) {
        stuck = true;
        const int before = images;
        waitFor([before] { return images > before; });
        std::printf("stopping\n");
        std::fflush(stdout);
        lumboStopImage();
        return 42;
    }
    std::printf("calling\n");
    std::fflush(stdout);
    for (int i = 0; i < 100000; ++i) {
        if (signalled)
            return 3;
        lumboGetParam("b-depth");
        lumboSetParamI("Gain V Offset", i % 20);
        lumboGetFrameRate();
        lumboSetParamI("b-depth", i % 2 ? 60 : 100);
    }
    return 43;
}

} // namespace

// Qt keeps its record of the thread that made the SDK's application (a
// worker here, which ends before the shut-down) for the process's life.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Core.so\n";
}

// A signal's handler that calls exit() may come while the main thread joins
// one of the SDK's threads (a getter carrying out a change restarts the
// collector): that thread ends unjoined, as every thread the exit leaves
// does. The checker's own second's sleep at exit would count into the
// time a signal takes to end the program.
extern "C" const char* __tsan_default_options()
{
    return "report_thread_leaks=0:atexit_sleep_ms=0";
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumbo_calling_program SETTINGS CASE\n");
        return 100;
    }
    settings = argv[1];
    kase = argv[2];
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::fprintf(stderr, "hung\n");
        _exit(90);
    }).detach();
    if (kase == "tls-before" || kase == "tls-after" || kase == "key")
        return threadEnd();
    if (!startAndImage(has("other") ? LUMBO_MODE_M : LUMBO_MODE_B))
        return 101;
    if (has("tls"))
        return sdkThreadEnd();
    if (kase.rfind("cine-", 0) == 0)
        return cineCall();
    return signals();
}
