#include "dicom/CDicomBase.h"

#include "platform/FileName.h"
#include "platform/MessageQueue.h"
#include "platform/ThreadId.h"
#include "platform/ThreadMessage.h"
#include "platform/Window.h"

#include <algorithm>
#include <future>
#include <cwctype>
#include <filesystem>
#include <system_error>

namespace {

bool dicomBaseIsPicture(const std::filesystem::path& path)
{
    std::wstring extension = platform::fromPath(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension == L".jpg" || extension == L".jpeg" || extension == L".bmp" || extension == L".png"
        || extension == L".tif" || extension == L".tiff";
}

} // namespace

CDicomBase::~CDicomBase()
{
    // A derived service stops its thread in its own destructor, while its
    // handlers still exist; this only catches a service that never started.
    if (m_thread.joinable())
        m_thread.join();
}

HWND CDicomBase::SetOwner(HWND owner)
{
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    HWND previous = m_owner;
    m_owner = owner;
    return previous;
}

HWND CDicomBase::GetOwner() const
{
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    return m_owner;
}

void CDicomBase::Notify(UINT message, WPARAM event, LPARAM value) const
{
    // Posting under the lock: SetOwner cannot return between reading the
    // owner and the post.
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    if (m_owner)
        platform::postMessage(m_owner, message, event, value);
}

void CDicomBase::GetFilesForDICOM(const std::wstring& folder, std::vector<std::wstring>& files)
{
    std::error_code error;
    std::vector<std::wstring> found;
    for (const auto& entry : std::filesystem::directory_iterator(platform::toPath(folder), error)) {
        if (entry.is_regular_file(error) && dicomBaseIsPicture(entry.path()))
            found.push_back(platform::fromPath(entry.path()));
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

void CDicomBase::GetFilesForDICOM(const wchar_t* path, std::vector<CString>* list)
{
    if (!path || !list)
        return;
    const std::filesystem::path file = platform::toPath(path);
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error) && dicomBaseIsPicture(file))
        list->push_back(CString(path));
}

void CDicomBase::GetStudiesForDICOM(const wchar_t* path, std::vector<CString>* list)
{
    if (!path || !list)
        return;
    const std::filesystem::path file = platform::toPath(path);
    if (platform::fromPath(file.filename()) != L"study.xml")
        return;
    std::vector<std::wstring> pictures;
    GetFilesForDICOM(platform::fromPath(file.parent_path()), pictures);
    for (const std::wstring& picture : pictures)
        list->push_back(CString(picture.c_str()));
}

bool CDicomBase::StartThread()
{
    if (m_thread.joinable())
        return true;
    std::promise<std::uint32_t> started;
    std::future<std::uint32_t> threadId = started.get_future();
    try {
        m_thread = std::thread(&CDicomBase::ThreadMain, this, &started);
    } catch (const std::system_error&) {
        return false;
    }
    m_nThreadID = threadId.get();
    return true;
}

void CDicomBase::ThreadMain(std::promise<std::uint32_t>* started)
{
    auto queue = platform::MessageQueue::current();
    started->set_value(platform::CurrentThreadId());
    MSG msg;
    while (platform::getMessage(msg)) {
        if (msg.hwnd)
            platform::dispatchMessage(msg);
        else
            OnThreadMessage(msg);
    }
    // What was posted after the quit is never handled: hand it back now,
    // while this object still exists.
    while (platform::peekMessage(msg)) {
        if (!msg.hwnd)
            OnDiscard(msg);
    }
    queue->close();
}

void CDicomBase::StopThread()
{
    if (!m_thread.joinable())
        return;
    platform::postThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
    m_thread.join();
    m_nThreadID = 0;
}
