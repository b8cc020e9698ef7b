/*
 * Carries exam folders from a temporary directory to the store on a worker thread with its own
 * message loop. Create starts the thread and publishes the object in runningStore, through which
 * PostProcessQueue can wake it. run turns queue messages and idle time into calls of ProcessQueue,
 * which copies one folder at a time and deletes the source files once that folder is copied.
 * runningLock guards the published pointer, and Destroy withdraws it before it ends the thread.
 */
#include "Patient/CPandavoStore.h"

#include "Patient/ExportFiles.h"
#include "Patient/Patient.h"

#include "platform/MessageQueue.h"
#include "platform/ThreadMessage.h"
#include "platform/WorkerThread.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::mutex& runningLock()
{
    static std::mutex lock;
    return lock;
}

CPandavoStore*& runningStore()
{
    static CPandavoStore* store = nullptr;
    return store;
}

bool isPending(const fs::path& entry)
{
    return entry.filename().string().rfind(".~", 0) == 0;
}

// Removes the files a pass delivered, then the folders they leave empty: a
// record handed over while the pass ran stays for the next one.
void removeDelivered(const fs::path& folder, const std::vector<fs::path>& files)
{
    std::error_code error;
    // The paths are relative to the folder. Errors are ignored, so a file that cannot be deleted
    // stays and is copied again on the next pass.
    for (const fs::path& file : files)
        fs::remove(folder / file, error);
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_directory(error))
            folders.push_back(entry.path());
    // The iterator lists a folder before its subfolders, so the reverse order works from the
    // inside out; remove refuses a folder that still holds something.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        fs::remove(*it, error);
    fs::remove(folder, error);
}

} // namespace

CPandavoStore::CPandavoStore() = default;

CPandavoStore::~CPandavoStore()
{
    // The flag ends the loop between messages, and WM_QUIT wakes a thread that waits in get. A
    // pass under way runs to its end first. The join must come before the members the thread uses
    // are destroyed.
    m_stop = true;
    if (m_thread) {
        platform::postThreadMessage(m_threadId, WM_QUIT, 0, 0);
        m_thread->join(-1);
    }
}

bool CPandavoStore::IsEnabled()
{
    return sysutil::GetProfileIntW(Patient::kSettingsSection, L"PandavoEnabled", 0) != 0;
}

std::wstring CPandavoStore::GetStorePath()
{
    const std::wstring root = Patient::GetPatientPath();
    if (root.empty())
        return {};
    return root + L"/.~PandavoTempPath";
}

CPandavoStore* CPandavoStore::Create(HWND)
{
    if (!IsEnabled())
        return nullptr;
    std::unique_ptr<CPandavoStore> store(new CPandavoStore);
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> ready = started->get_future();
    CPandavoStore* self = store.get();
    store->m_thread = std::make_unique<platform::WorkerThread>(
        [self, started] {
            self->m_threadId = platform::MessageQueue::current()->threadId();
            started->set_value();
            return self->run();
        },
        platform::WorkerThread::kPriorityLowest);
    if (!store->m_thread->resume())
        return nullptr;
    // After this wait m_threadId is set, so later posts have a valid target.
    ready.wait();
    std::lock_guard<std::mutex> guard(runningLock());
    runningStore() = store.get();
    return store.release();
}

void CPandavoStore::Destroy(CPandavoStore** store)
{
    if (!store || !*store)
        return;
    {
        // The lock is released before the delete, so that other threads' posts do not wait while
        // the thread is joined.
        std::lock_guard<std::mutex> guard(runningLock());
        if (runningStore() == *store)
            runningStore() = nullptr;
    }
    delete *store;
    *store = nullptr;
}

void CPandavoStore::PostProcessQueue()
{
    // Held during the post, as Destroy cannot free the object until it gets this lock.
    std::lock_guard<std::mutex> guard(runningLock());
    if (runningStore())
        platform::postThreadMessage(runningStore()->m_threadId, kProcessQueue, 0, 0);
}

int CPandavoStore::priority() const
{
    return m_thread ? m_thread->priority() : platform::WorkerThread::kPriorityNormal;
}

bool CPandavoStore::priorityApplied() const
{
    return m_thread && m_thread->priorityApplied();
}

bool CPandavoStore::InitInstance()
{
    return Startup();
}

int CPandavoStore::ExitInstance()
{
    Shutdown();
    return 0;
}

bool CPandavoStore::OnIdle(long count)
{
    // Counts 0 to 50000 sleep at least 1 ms each, so an idle thread turns to the queue after 50
    // seconds or more. The message posted then ends the wait in run, which restarts the count.
    if (count <= kIdlePasses) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    platform::postThreadMessage(m_threadId, kProcessQueue, 0, 0);
    return false;
}

void CPandavoStore::OnProcesQueue()
{
    ProcessQueue();
}

unsigned CPandavoStore::run()
{
    const std::shared_ptr<platform::MessageQueue> queue = platform::MessageQueue::current();
    if (!InitInstance())
        return static_cast<unsigned>(ExitInstance());
    long idle = 0;
    MSG msg{};
    while (!m_stop) {
        if (!queue->peek(msg)) {
            if (OnIdle(idle++))
                continue;
            if (!queue->get(msg))
                break;
        }
        idle = 0;
        if (msg.message == WM_QUIT)
            break;
        if (msg.message == kProcessQueue)
            OnProcesQueue();
    }
    return static_cast<unsigned>(ExitInstance());
}

void CPandavoStore::ProcessQueue()
{
    const std::wstring temp = GetStorePath();
    const std::wstring store = sysutil::GetProfileStringW(Patient::kSettingsSection, L"PandavoStoragePath", L"");
    std::error_code error;
    if (temp.empty() || !fs::is_directory(temp, error) || store.empty() || !fs::is_directory(store, error))
        return;
    // Collected first, because removeDelivered deletes folders from the directory being listed.
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp, error))
        if (!isPending(entry.path()) && entry.is_directory(error))
            entries.push_back(entry.path());
    for (const fs::path& entry : entries) {
        std::vector<fs::path> copied;
        if (!CopyTreeBeside(entry, store, [&copied](const fs::path& file) { copied.push_back(file); })) {
            kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_WARN, 0)(
                L"Copying '%s' to the store failed", entry.wstring().c_str());
            // Ends the pass at the first failure; this folder keeps all its files and the rest
            // wait for the next pass.
            return;
        }
        removeDelivered(entry, copied);
    }
}
