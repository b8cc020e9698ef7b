// A C++ program of a researcher's own that images and ends by exit() from
// where its arguments say, with lumboShutdown registered at exit after the
// start-up and its own data still buffered: a static std::ofstream and a
// stdio file of kLines lines each, and an exit handler of its own that
// notes how long after the exit() it ran.
// Usage: lumbo_ending_program SETTINGS WHERE STATUS FOLDER
// WHERE: pre-run, display, raw-data (exit() in that callback), signal-getter,
// signal-setter, signal-run (exit() in a signal's handler while the main
// thread calls lumboGetBwImage, lumboSetParamI or lumboRunImage again and
// again), worker (exit() on a thread of the program's while the main thread
// calls lumboGetBwImage). FOLDER receives stream.txt, stdio.txt and
// handler.txt (the milliseconds from the exit() to the handler).
#include "lumbo/lumbo.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kLines = 10000;

std::ofstream stream;
std::FILE* stdioFile = nullptr;
std::string folder;
int status = 0;
std::atomic<int> images{0};
std::atomic<bool> exiting{false};
// Nanoseconds of the steady clock at the exit() call.
std::atomic<long long> exitAt{0};

long long now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void exitNow()
{
    if (exiting.exchange(true))
        return;
    exitAt = now();
    std::exit(status);
}

// Registered before the start-up: runs after the SDK has ended.
void noteHandler()
{
    if (std::FILE* file = std::fopen((folder + "/handler.txt").c_str(), "w")) {
        std::fprintf(file, "%lld\n", (now() - exitAt.load()) / 1000000);
        std::fclose(file);
    }
}

void counted(void*, int, int)
{
    ++images;
}

bool firstImage()
{
    for (int tries = 0; tries < 12000 && images == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return images > 0;
}

// Sends the signal to the main thread once it has called its export for a while.
void signalLater(pthread_t main)
{
    std::thread([main] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pthread_kill(main, SIGUSR1);
    }).detach();
}

} // namespace

// A signal's handler that calls exit() may come while the main thread joins
// one of the SDK's threads (lumboRunImage restarting the collector): that
// thread ends unjoined, as every thread the exit leaves does.
extern "C" const char* __tsan_default_options()
{
    return "report_thread_leaks=0";
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: lumbo_ending_program SETTINGS WHERE STATUS FOLDER\n");
        return 100;
    }
    const std::string where = argv[2];
    status = std::atoi(argv[3]);
    folder = argv[4];
    stream.open(folder + "/stream.txt");
    stdioFile = std::fopen((folder + "/stdio.txt").c_str(), "w");
    if (!stream || !stdioFile)
        return 107;
    for (int i = 0; i < kLines; ++i) {
        stream << "line " << i << '\n';
        std::fprintf(stdioFile, "line %d\n", i);
    }
    std::atexit(noteHandler);
    const std::string firmware = std::string(argv[1]) + "firmware/";
    if (!lumboInit(0x1000000, firmware.c_str(), argv[1], "", "", 3, 3, 0, 0, 64))
        return 101;
    std::atexit(lumboShutdown);
    if (!lumboActivateProbeConnector(1) || !lumboSelectProbe(2) || !lumboInitMode(LUMBO_MODE_B) ||
        !lumboSetDisplayDimensions(0, 160, 120))
        return 102;
    lumboSetDisplayCallback(0, counted, nullptr);
    if (where == "pre-run") {
        lumboSetPreRunCallback([](int) { exitNow(); }, 0);
        lumboRunImage();
        return 106;
    }
    if (!lumboRunImage() || !firstImage())
        return 102;
    struct sigaction action {};
    action.sa_handler = [](int) { exitNow(); };
    sigaction(SIGUSR1, &action, nullptr);
    std::vector<std::uint32_t> picture(160 * 120);
    void* buffer = picture.data();
    if (where == "display") {
        lumboSetDisplayCallback(0, [](void*, int, int) { exitNow(); }, nullptr);
    } else if (where == "raw-data") {
        lumboSetRawDataCallback([](void*, void*, int, unsigned) { exitNow(); }, nullptr);
    } else if (where == "worker") {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            exitNow();
        }).detach();
    } else if (where.rfind("signal-", 0) == 0) {
        signalLater(pthread_self());
    } else {
        return 100;
    }
    // Calls until the exit ends the program; a minute without it is a failure.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        if (where == "signal-setter")
            lumboSetParamI("b-depth", i % 2 ? 60 : 100);
        else if (where == "signal-run")
            lumboRunImage();
        else if (where == "display" || where == "raw-data")
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else
            lumboGetBwImage(0, &buffer, 1);
    }
    return 106;
}
