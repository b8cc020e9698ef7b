#pragma once

#include <functional>

class QProcess;

// The waits of report printing and PDF output: plain sleeps and the wait
// for the report viewer's process. Tests replace them so that a wait of
// seconds takes none; set them only while no report action runs.
class ReportClock {
public:
    struct Source {
        std::function<void(unsigned)> sleep;
        // True when the process ended within the milliseconds.
        std::function<bool(QProcess&, int)> waitForProcess;
    };

    static void sleep(unsigned milliseconds);
    static bool waitForProcess(QProcess& process, int milliseconds);

    // An empty function keeps the real wait for that kind.
    static void setSource(Source source);
    static void reset();
};
