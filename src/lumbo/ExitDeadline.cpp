#include "lumbo/ExitDeadline.h"

#include "lumbo/ExportGuard.h"

#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace lumbo {

namespace {

enum class Stage { Idle, Running, Armed, Ending };

// Never destroyed: an exit may arm it while the static objects go, and its
// threads outlive an armed exit's every handler.
struct Deadline {
    std::atomic<Stage> stage{Stage::Idle};
    sem_t armed;
    sem_t flush;
    std::atomic<const std::atomic<int>*> status{nullptr};
    std::atomic<int> patienceMs{0};
    std::thread ender;
    std::thread flusher;
};

// Read by Arm: a function's static would be made on its first call, which
// takes a lock and allocates.
constinit std::atomic<Deadline*> made{nullptr};

void waitFor(sem_t& semaphore)
{
    while (sem_wait(&semaphore) != 0 && errno == EINTR) {
    }
}

void sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The status as the exit's handler tells it (an exit armed from a
// lumboShutdown the program registered comes before that handler).
int toldStatus(const Deadline& deadline)
{
    const std::atomic<int>& told = *deadline.status.load();
    int status = told.load();
    for (; status < 0; status = told.load())
        sleepMs(5);
    return status;
}

[[noreturn]] void endProcess(int status)
{
    syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

void end(Deadline& deadline)
{
    waitFor(deadline.armed);
    if (deadline.stage.load() != Stage::Armed)
        return;
    const int status = toldStatus(deadline);
    sleepMs(deadline.patienceMs.load());
    sem_post(&deadline.flush);
    sleepMs(ExitDeadline::kFlushPatienceMs);
    endProcess(status);
}

void flushAndEnd(Deadline& deadline)
{
    waitFor(deadline.flush);
    if (deadline.stage.load() != Stage::Armed)
        return;
    const int status = toldStatus(deadline);
    std::fflush(nullptr);
    endProcess(status);
}

} // namespace

void ExitDeadline::Start()
{
    Deadline* deadline = made.load();
    if (!deadline)
        deadline = new Deadline;
    if (deadline->stage.load() != Stage::Idle)
        return;
    sem_init(&deadline->armed, 0, 0);
    sem_init(&deadline->flush, 0, 0);
    // Like the SDK's other threads they take no signal of the process's.
    deadline->ender = std::thread([deadline] {
        ExportGuard::HoldSignalsHere();
        end(*deadline);
    });
    deadline->flusher = std::thread([deadline] {
        ExportGuard::HoldSignalsHere();
        flushAndEnd(*deadline);
    });
    deadline->stage = Stage::Running;
    made = deadline;
}

void ExitDeadline::End()
{
    Deadline* deadline = made.load();
    Stage running = Stage::Running;
    if (!deadline || !deadline->stage.compare_exchange_strong(running, Stage::Ending))
        return;
    sem_post(&deadline->armed);
    sem_post(&deadline->flush);
    deadline->ender.join();
    deadline->flusher.join();
    deadline->stage = Stage::Idle;
}

void ExitDeadline::Arm(const std::atomic<int>& status, int patienceMs)
{
    Deadline* deadline = made.load();
    Stage running = Stage::Running;
    if (!deadline || !deadline->stage.compare_exchange_strong(running, Stage::Armed))
        return;
    deadline->status = &status;
    deadline->patienceMs = patienceMs;
    sem_post(&deadline->armed);
}

} // namespace lumbo
