#include "utility/Process.h"

#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvz {

namespace {

// Detached children are no longer waited for by their owner; they are
// reaped here whenever a process is started or detached, so that they do not
// linger as zombies.
class DetachedChildren
{
public:
    void add(pid_t pid)
    {
        std::lock_guard lock(m_mutex);
        m_pids.push_back(pid);
        reapLocked();
    }

    void reap()
    {
        std::lock_guard lock(m_mutex);
        reapLocked();
    }

private:
    void reapLocked()
    {
        std::erase_if(m_pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    }

    std::mutex m_mutex;
    std::vector<pid_t> m_pids;
};

DetachedChildren& detachedChildren()
{
    static DetachedChildren children;
    return children;
}

// The file actions of a child without console: its standard streams read
// and write /dev/null.
class NullStreams
{
public:
    NullStreams()
    {
        posix_spawn_file_actions_init(&m_actions);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY,
                                             0);
    }
    ~NullStreams() { posix_spawn_file_actions_destroy(&m_actions); }
    NullStreams(const NullStreams&) = delete;
    NullStreams& operator=(const NullStreams&) = delete;

    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

QString unquoted(const QString& program)
{
    if (program.size() >= 2 && program.startsWith(QLatin1Char('"')) && program.endsWith(QLatin1Char('"')))
        return program.mid(1, program.size() - 2);
    return program;
}

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -1;
}

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits until the child may have changed state or the time is up.
void waitForChange(int pidFd, std::chrono::milliseconds remaining)
{
    const auto slice = std::min<std::chrono::milliseconds::rep>(remaining.count(), INT_MAX);
    if (pidFd < 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<decltype(slice)>(slice, 5)));
        return;
    }
    pollfd entry{pidFd, POLLIN, 0};
    poll(&entry, 1, static_cast<int>(slice));
}

} // namespace

Process::Process(pid_t pid) : m_pid(pid)
{
}

Process::Process(Process&& other) noexcept : m_pid(other.m_pid)
{
    other.m_pid = invalidHandle;
}

Process& Process::operator=(Process other)
{
    swap(other);
    return *this;
}

Process::~Process()
{
    if (waitable())
        wait();
}

void Process::swap(Process& other) noexcept
{
    std::swap(m_pid, other.m_pid);
}

Either<Process::Error, Process> Process::start(const QStringList& arguments)
{
    detachedChildren().reap();
    if (arguments.isEmpty() || arguments.front().isEmpty())
        return Error(Error::Other);
    std::vector<QByteArray> encoded;
    for (const QString& argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const NullStreams streams;
    pid_t pid = invalidHandle;
    const bool searchPath = !arguments.front().contains(QLatin1Char('/'));
    const int result = searchPath ? posix_spawnp(&pid, argv[0], streams.get(), nullptr, argv.data(), environ)
                                  : posix_spawn(&pid, argv[0], streams.get(), nullptr, argv.data(), environ);
    if (result != 0)
        return Error(result == ENOENT ? Error::FileNotFound : Error::Other);
    return Process(pid);
}

Either<Process::Error, Process> Process::exec(const QString& commandLine)
{
    return start(QProcess::splitCommand(commandLine));
}

Either<Process::Error, Process> Process::exec(const QString& program, const QString& arguments)
{
    QStringList list{unquoted(program)};
    list += QProcess::splitCommand(arguments);
    return start(list);
}

Either<Process::Error, Process> Process::spawn(const QStringList& programAndArguments)
{
    return start(programAndArguments);
}

int Process::reap(int status)
{
    m_pid = invalidHandle;
    return exitCodeOf(status);
}

int Process::wait()
{
    if (!waitable())
        return -1;
    int status = 0;
    pid_t result = 0;
    do
        result = waitpid(m_pid, &status, 0);
    while (result < 0 && errno == EINTR);
    if (result != m_pid)
    {
        m_pid = invalidHandle;
        return 0;
    }
    return reap(status);
}

boost::optional<int> Process::wait(boost::chrono::milliseconds timeout)
{
    if (!waitable())
        return boost::none;
    if (timeout.count() >= 0xFFFFFFFFLL)
        return wait();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<long long>(timeout.count(), 0));
    const int pidFd = openPidFd(m_pid);
    boost::optional<int> exitCode;
    for (;;)
    {
        int status = 0;
        const pid_t result = waitpid(m_pid, &status, WNOHANG);
        if (result == m_pid)
        {
            exitCode = reap(status);
            break;
        }
        if (result < 0 && errno != EINTR)
            break;
        // Rounded up: a part of a millisecond left is still waited for.
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            break;
        waitForChange(pidFd, remaining);
    }
    if (pidFd >= 0)
        ::close(pidFd);
    return exitCode;
}

boost::optional<Process::Error> Process::kill()
{
    if (!waitable())
        return Error(Error::Other);
    if (::kill(m_pid, SIGKILL) != 0)
        return Error(errno == ENOENT ? Error::FileNotFound : Error::Other);
    return boost::none;
}

boost::optional<Process::Error> Process::terminate()
{
    if (!waitable())
        return Error(Error::Other);
    if (::kill(m_pid, SIGTERM) != 0)
        return Error(Error::Other);
    return boost::none;
}

void Process::detach()
{
    if (!waitable())
        return;
    detachedChildren().add(m_pid);
    m_pid = invalidHandle;
}

bool Process::waitable() const
{
    return m_pid != invalidHandle;
}

Process::native_handle_type Process::native_handle() const
{
    return m_pid;
}

} // namespace kvz
