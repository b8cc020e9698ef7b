#pragma once

#include "utility/Either.h"

#include <QString>
#include <QStringList>
#include <boost/chrono/duration.hpp>
#include <boost/optional.hpp>
#include <sys/types.h>

namespace kvz {

// Owns one child process. The child is started directly from an argument
// list, never through a shell, with its standard streams on /dev/null (it
// gets no console). Destroying an object that still owns a child waits for
// the child to end; detach first to let it run on.
class Process
{
public:
    using native_handle_type = pid_t;
    static constexpr native_handle_type invalidHandle = -1;

    class Error
    {
    public:
        enum Code { FileNotFound = 0, Other = 1 };
        explicit Error(int code) : m_code(code) {}
        int code() const { return m_code; }

    private:
        int m_code;
    };

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process other);
    ~Process();
    Process(const Process&) = delete;

    void swap(Process& other) noexcept;

    // The command line is split into the program and its arguments:
    // blanks separate, double quotes group, and three double quotes in a row
    // stand for one literal quote.
    static Either<Error, Process> exec(const QString& commandLine);
    // The program path as given (enclosing double quotes are dropped), then
    // the arguments text split as above.
    static Either<Error, Process> exec(const QString& program, const QString& arguments);
    // The program, then each argument exactly as it stands: nothing is split
    // or unquoted, so outside text can be handed over safely.
    static Either<Error, Process> spawn(const QStringList& programAndArguments);

    // Waits for the child to end and returns its exit code (-1 when it was
    // ended by a signal, for instance by kill). On an empty object it
    // returns -1 at once.
    int wait();
    // Waits at most timeout; nothing on time-out or on an empty object.
    // 2^32 - 1 milliseconds or more waits without limit.
    boost::optional<int> wait(boost::chrono::milliseconds timeout);
    // Ends the child; the object stays waitable and a later wait gives -1.
    // On an empty object it refuses with Error code 1.
    boost::optional<Error> kill();
    // Asks the child to end (SIGTERM); it may take its time or refuse, so
    // wait with a time-out and kill after. Refuses like kill.
    boost::optional<Error> terminate();
    void detach();

    bool waitable() const;
    native_handle_type native_handle() const;

private:
    explicit Process(pid_t pid);
    static Either<Error, Process> start(const QStringList& arguments);
    int reap(int status);

    pid_t m_pid = invalidHandle;
};

} // namespace kvz
