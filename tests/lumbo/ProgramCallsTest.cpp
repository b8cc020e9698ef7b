#include "OutsideProgramEnvironment.h"
#include "ShippedDefaults.h"

#include <QProcess>
#include <QStringList>

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// How a run of the calling program ends: its status, or killed by the
// signal (crashed, to QProcess); what its error stream must say, and what
// it must not.
struct CallCase {
    const char* name;
    int status;
    const char* says = nullptr;
    // Sent once the program says it is in the SDK; 0: none.
    int signal = 0;
    const char* neverSays = nullptr;
};

constexpr int kKilled = -1;
// The status a handler's exit() ends the calling program with.
constexpr int kHandlerExit = 2;

struct Run {
    const CallCase* kase;
    QProcess program;
    std::chrono::steady_clock::time_point signalled;
    std::chrono::steady_clock::time_point ended;
};

// Runs every case side by side (each spends most of its time starting up)
// and checks how each ended; a signal's run within 2 s of the signal.
void runAll(const std::vector<CallCase>& cases)
{
    const lumbo_test::ShippedDefaults defaults;
    std::vector<std::unique_ptr<Run>> runs;
    for (const CallCase& kase : cases) {
        Run& run = *runs.emplace_back(std::make_unique<Run>());
        run.kase = &kase;
        run.program.setProcessEnvironment(outsideProgramEnvironment());
        run.program.start(LUMBO_CALLING_PROGRAM, {QString::fromStdString(defaults.settings()), kase.name});
    }
    for (const auto& each : runs) {
        Run& run = *each;
        if (run.kase->signal == 0)
            continue;
        SCOPED_TRACE(run.kase->name);
        std::string out;
        while (out.empty() && run.program.waitForReadyRead(120000))
            out += run.program.readAllStandardOutput().toStdString();
        ASSERT_FALSE(out.empty()) << "the program never came to its calls";
        // Well within the wait or the calls.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        run.signalled = std::chrono::steady_clock::now();
        ::kill(static_cast<pid_t>(run.program.processId()), run.kase->signal);
        // Its end is seen here, not once the others have come to their
        // calls, which would count their start-ups into its time.
        run.program.waitForFinished(120000);
        run.ended = std::chrono::steady_clock::now();
    }
    for (const auto& each : runs) {
        Run& run = *each;
        const CallCase& kase = *run.kase;
        SCOPED_TRACE(kase.name);
        // A signalled run has ended already, which waitForFinished tells as false.
        EXPECT_TRUE(run.program.state() == QProcess::NotRunning || run.program.waitForFinished(120000))
            << "the program never ended";
        const std::string said = run.program.readAllStandardError().toStdString();
        if (kase.status == kKilled) {
            EXPECT_EQ(run.program.exitStatus(), QProcess::CrashExit) << said;
        } else {
            EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit) << said;
            EXPECT_EQ(run.program.exitCode(), kase.status) << said;
        }
        if (kase.says) {
            EXPECT_NE(said.find(kase.says), std::string::npos) << said;
        }
        if (kase.neverSays) {
            EXPECT_EQ(said.find(kase.neverSays), std::string::npos) << said;
        }
        if (kase.signal != 0) {
            // A handler's exit() that hangs on a lock the interrupted thread
            // held (the allocator's, a stream's, one below the SDK) is ended
            // 0.8 s after the SDK's exit handler; the rest is the load's.
            const auto took = run.ended - run.signalled;
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000)
                << "ms from the signal to the program's end";
        }
    }
}

// lumboProcessCineImage from a display callback, for the frame its own
// display stands at and another's newest (M mode), and from the raw-data
// callback, returns 1 on the
// thread that tells the picture, and imaging goes on; from the pre-run
// callback a frame the cine holds is processed, and the place the cine
// stands at is processed or, where it holds no frame yet, refused saying
// so.
TEST(ProgramCallsTest, ACineImageProcessedFromACallbackReturnsItsResult)
{
    runAll({
        {"cine-display", 0},
        {"cine-other-display", 0},
        {"cine-raw", 0},
        {"cine-pre-run", 0, nullptr, 0, "could not process"},
    });
}

// A worker's thread_local made before or after its lumboInit, or its
// pthread key, shuts the SDK down at the thread's end; a thread_local made
// in a display or raw-data callback shuts down (refused: the SDK's thread
// is the one ending) or reads a parameter as the SDK's thread ends. Every
// later call answers, the SDK starts again and the program ends 0.
TEST(ProgramCallsTest, AThreadsEndMayCallTheSdkInAnyOrderOfDestruction)
{
    runAll({
        {"tls-before", 0},
        {"tls-after", 0},
        {"key", 0},
        {"display-tls-shutdown", 0, "lumboShutdown: called as one of the SDK's threads ends"},
        {"display-tls-getter", 0},
        {"raw-tls-shutdown", 0, "lumboShutdown: called as one of the SDK's threads ends"},
        {"raw-tls-getter", 0},
    });
}

// SIGINT and SIGTERM end the program at once, by their default action or
// by its handler, while its main thread waits in lumboStopImage behind a
// display callback that never returns or calls getters and setters; a
// SIGINT raised in a callback on the SDK's thread is the program's, as on
// its own thread.
TEST(ProgramCallsTest, SignalsEndTheProgramWhateverItDoesInTheSdk)
{
    runAll({
        {"stuck-stop-none", kKilled, nullptr, SIGINT},
        {"stuck-stop-exit", kHandlerExit, nullptr, SIGTERM},
        {"calls-none", kKilled, nullptr, SIGTERM},
        {"calls-flag", 3, nullptr, SIGINT},
        {"calls-exit", kHandlerExit, nullptr, SIGINT},
        {"raise-display-none", kKilled},
        {"raise-raw-exit", kHandlerExit},
    });
}

// exit() on the main thread while a display callback never returns, or
// while another thread waits behind it in lumboStopImage: the SDK's
// shut-down at exit is given up after a bounded wait, and the program ends
// with the exit's status.
TEST(ProgramCallsTest, AnExitBesideACallbackThatNeverReturnsEnds)
{
    const auto start = std::chrono::steady_clock::now();
    runAll({
        {"exit-stuck-callback", 4},
        {"exit-stuck-stop", 4},
    });
    // Start-up and imaging take a few seconds; a shut-down waited for
    // without bound would end by the program's own minute.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count(), 40);
}

} // namespace
