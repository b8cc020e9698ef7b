#pragma once

#include <functional>

// The threads the end of a study starts (uploads, backup clean-ups). They
// run on their own; the store joins those still running when it stops, so
// no exam handed over is cut off and nothing runs on after the store.
class ExportThreads {
public:
    ExportThreads() = delete;

    // Starts body at that priority (platform::WorkerThread's scale).
    static void start(std::function<unsigned()> body, int priority);
    // Waits for every thread started so far.
    static void joinAll();
    // Threads started and not yet ended.
    static int running();
};
