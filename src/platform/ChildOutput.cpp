/*
 * Starts a child with posix_spawn, gathers its standard output through a pipe and turns the way it
 * ended into an outcome. The read loop runs until the output closes, the deadline passes or the
 * bound is exceeded. One deadline covers both reading and the wait that follows, so closing the
 * output early gains the child no extra time. The pipe and the spawn actions are released by their
 * destructors, including on the early returns.
 */
#include "platform/ChildOutput.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

class Pipe {
public:
    Pipe()
    {
        // Close-on-exec keeps both ends out of the new program; the copy that dup2 makes on
        // standard output does not inherit the flag and stays open.
        if (::pipe2(m_fds, O_CLOEXEC) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool valid() const { return m_fds[0] >= 0; }
    int read() const { return m_fds[0]; }
    int write() const { return m_fds[1]; }
    void closeRead() { closeOne(m_fds[0]); }
    void closeWrite() { closeOne(m_fds[1]); }

private:
    static void closeOne(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        // Marking the end closed lets the destructor run after an explicit close without closing a
        // descriptor number that may since have been reused.
        fd = -1;
    }
    int m_fds[2];
};

class SpawnActions {
public:
    explicit SpawnActions(const Pipe& out)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, out.write(), STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A child that closed its output may still take a moment to end; one that
// does not end by the deadline is killed.
bool endsBy(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status)
{
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // Looking before checking the deadline means a child that has already ended is still
        // collected when no time is left.
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::usleep(2000);
    }
}

} // namespace

ChildOutput runForOutput(const std::string& program, const std::vector<std::string>& arguments,
                         std::size_t maxOutput, std::chrono::milliseconds timeout)
{
    ChildOutput result;
    Pipe out;
    if (!out.valid())
        return result;
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into texts, which must therefore stay unchanged until the spawn; the
    // program path serves as argument zero.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    {
        const SpawnActions actions(out);
        if (posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
            return result;
    }
    // While the parent held its own write end, read would never report the end of the output, even
    // after the child exits.
    out.closeWrite();

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    result.outcome = ChildOutput::Outcome::Exited;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.outcome = ChildOutput::Outcome::TimedOut;
            break;
        }
        pollfd entry{out.read(), POLLIN, 0};
        // The wait is cut to one second at most, which keeps the cast to int in range for long
        // time-outs; the loop then works out the time left again.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(out.read(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the child closed its output: it has ended or is ending
        // A chunk that would pass the bound is dropped whole: with a bound of 100 and 60 bytes
        // held, reading 50 more leaves 60. Reaching exactly 100 is allowed.
        if (result.output.size() + static_cast<std::size_t>(got) > maxOutput) {
            result.outcome = ChildOutput::Outcome::TooMuchOutput;
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    out.closeRead();
    int status = 0;
    if (result.outcome == ChildOutput::Outcome::Exited && !endsBy(pid, deadline, status))
        result.outcome = ChildOutput::Outcome::TimedOut;
    // On this path no wait has collected the child yet, so pid still names it and cannot have been
    // reused when the signal is sent.
    if (result.outcome != ChildOutput::Outcome::Exited) {
        ::kill(pid, SIGKILL);
        status = waitFor(pid);
    }
    if (result.outcome == ChildOutput::Outcome::Exited) {
        if (WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.outcome = ChildOutput::Outcome::Crashed;
            result.signal = WTERMSIG(status);
        }
    }
    return result;
}

} // namespace platform
