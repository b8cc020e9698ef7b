/*
 * Wraps folder creation, events, sleeping and thread start behind static functions. Events live in
 * one process-wide table and callers hold only handles, so each event call looks its handle up
 * first and answers false when the table does not know it. Folder creation normalises the path,
 * tries the whole of it, and builds the parents only if that fails.
 */
#include "foundation/osUtils.h"

#include "foundation/strUtil.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/Utf8.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

platform::HandleTable<platform::Event>& events()
{
    // Built on first use, which the language makes safe across threads and independent of the
    // order in which other statics are built.
    static platform::HandleTable<platform::Event> table;
    return table;
}

bool makeFolder(const std::wstring& path)
{
    // The process umask narrows these permissions. An existing folder also gives false.
    return ::mkdir(platform::toUtf8(path).c_str(), 0777) == 0;
}

} // namespace

int osUtils::CreateDirectoryW(const wchar_t* path)
{
    if (!path)
        return 0;
    return CreateDirectoryW(std::wstring(path));
}

int osUtils::CreateDirectoryW(const std::wstring& path)
{
    if (path.empty())
        return 0;
    std::wstring folder = path + L"/";
    strUtil::findandreplace(folder, L"\\", L"/");
    for (int pass = 0; pass < 3; ++pass)
        strUtil::findandreplace(folder, L"//", L"/");
    folder.pop_back(); // ends in exactly one separator now

    // Enough when the parents exist. A failure may mean a missing parent or an existing folder, so
    // the parents are tried next.
    if (makeFolder(folder))
        return 1;
    const std::size_t first = folder.find(L'/');
    if (first == std::wstring::npos)
        return 0;
    // For "C:/a/b" the search starts past the first separator, so the loop makes "C:/a" and the
    // last call "C:/a/b". Results in the loop are ignored because a parent that already exists
    // fails as well.
    for (std::size_t sep = folder.find(L'/', first + 1); sep != std::wstring::npos; sep = folder.find(L'/', sep + 1))
        makeFolder(folder.substr(0, sep));
    return makeFolder(folder) ? 1 : 0;
}

osUtils::Handle osUtils::evt_create(bool manualReset, bool initialState)
{
    return events().add(std::make_shared<platform::Event>(manualReset, initialState));
}

bool osUtils::evt_set(Handle handle)
{
    auto event = events().find(handle);
    if (!event)
        return false;
    event->set();
    return true;
}

bool osUtils::evt_reset(Handle handle)
{
    auto event = events().find(handle);
    if (!event)
        return false;
    event->reset();
    return true;
}

bool osUtils::evt_wait(Handle handle, int milliseconds)
{
    auto event = events().find(handle);
    // A timeout and an unknown handle both give false, so the caller cannot tell them apart.
    return event && event->wait(milliseconds);
}

bool osUtils::evt_close(Handle handle)
{
    // A zero handle is turned away without touching the table.
    return handle && events().remove(handle);
}

void osUtils::sleep(int milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

unsigned long osUtils::thread_create(void* argument, ThreadFunction function)
{
    return platform::startThread(function, argument);
}
