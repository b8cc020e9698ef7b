/*
 * Tests the helpers for thread names, thread priorities, library paths and the redirection guard
 * against what Linux itself reports. Names are read back from /proc and priorities through
 * getpriority, both of which need the kernel's thread id and a thread that is still alive.
 * ParkedThread supplies that: it starts a thread, waits until its id is known and holds it until
 * the test is done with it.
 */
#include "utility/Library.h"
#include "utility/OperatingSystem.h"
#include "utility/Thread.h"
#include "QStringPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <boost/thread/barrier.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Returns an empty string if the thread has ended, since its folder under /proc goes with it.
// getline also takes off the newline that the kernel puts after the name.
std::string threadNameInProc(pid_t tid)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

pid_t currentTid()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// A thread that reports its kernel id and waits until released.
class ParkedThread
{
public:
    ParkedThread()
        : m_thread([this] {
              // Written before the barrier and read by the owner after it, so tid() and nice()
              // need no lock.
              m_tid = currentTid();
              m_started.wait();
              m_release.wait();
          })
    {
        m_started.wait();
    }
    ~ParkedThread()
    {
        // The destructor is the second party the parked thread waits for. Without this wait the
        // join would block forever.
        m_release.wait();
        m_thread.join();
    }

    boost::thread& thread() { return m_thread; }
    pid_t tid() const { return m_tid; }
    // On Linux the nice value belongs to a thread, and PRIO_PROCESS accepts a thread id.
    int nice() const { return getpriority(PRIO_PROCESS, static_cast<id_t>(m_tid)); }

private:
    // Each barrier counts two parties, the thread and the owner.
    boost::barrier m_started{2};
    boost::barrier m_release{2};
    pid_t m_tid = 0;
    // Must stay the last member. Members are initialised in the order they are declared, and the
    // thread uses both barriers and m_tid as soon as it starts.
    boost::thread m_thread;
};

} // namespace

TEST(ThreadName, CallingThreadsNameShowsInProc)
{
    boost::thread thread([] {
        kvz::thread::setName("kvz-recorder");
        EXPECT_EQ(threadNameInProc(currentTid()), "kvz-recorder");
    });
    thread.join();
}

TEST(ThreadName, OtherThreadsNameShowsInProcCutToFifteenBytes)
{
    ParkedThread parked;
    kvz::thread::setName(parked.thread(), "a-very-long-thread-name");
    // The kernel keeps 16 bytes for a name, the closing zero included, so 15 of these 23 are left.
    EXPECT_EQ(threadNameInProc(parked.tid()), "a-very-long-thr");
}

TEST(ThreadPriority, PrioritiesMapOntoNiceValues)
{
    {
        ParkedThread parked;
        EXPECT_TRUE(kvz::thread::setPriority(parked.thread(), kvz::thread::Lowest));
        EXPECT_EQ(parked.nice(), 10);
    }
    // Values without a nice value of their own count as normal and are accepted. A new thread for
    // each one avoids having to lower a nice value again, which can need a privilege. The 0 is
    // inherited from the test program, so it must itself run at nice 0.
    for (int value : {1, 7, -3})
    {
        ParkedThread parked;
        EXPECT_TRUE(kvz::thread::setPriority(parked.thread(), static_cast<kvz::thread::Priority>(value)));
        EXPECT_EQ(parked.nice(), 0) << value;
    }
    ParkedThread parked;
    // Raising a priority depends on the rights of the user running the tests, so both outcomes are
    // accepted, as long as the return value matches what the kernel reports.
    if (kvz::thread::setPriority(parked.thread(), kvz::thread::Highest))
        EXPECT_EQ(parked.nice(), -10);
    else
        EXPECT_EQ(parked.nice(), 0) << "a refused raise leaves the thread as it was";
}

TEST(ThreadPriority, ThreadThatIsNotRunningIsRefused)
{
    boost::thread none;
    EXPECT_FALSE(kvz::thread::setPriority(none, kvz::thread::Normal));
    // A default-constructed boost::thread stands for no thread. There is no result to check here;
    // the call just has to return.
    kvz::thread::setName(none, "nothing");
}

TEST(LibraryPath, NamesTheUtilityLibraryFile)
{
    const auto path = kvz::library::currentDllPath();
    ASSERT_TRUE(path);
    const QFileInfo info(*path);
    EXPECT_TRUE(info.isAbsolute());
    EXPECT_TRUE(info.exists());
    // Compares the beginning only, so a file name with a version after ".so" passes too.
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("libutility.so"))) << path->toStdString();
    EXPECT_FALSE(path->contains(QLatin1Char('\\')));

    const auto folder = kvz::library::currentDllDir();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->absolutePath(), info.absolutePath());
}

TEST(OperatingSystem, SixtyFourBitProcessNeedsNoRedirectionGuard)
{
    EXPECT_FALSE(kvz::os::is64BitKernel());
    kvz::os::DisableWow64 guard;
    EXPECT_TRUE(guard.isValid());
    kvz::os::DisableWow64 copy = guard;
    EXPECT_TRUE(copy.isValid());
}
