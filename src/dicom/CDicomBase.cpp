#include "dicom/CDicomBase.h"

#include "dicom/DicomObjectFile.h"
#include "platform/FileName.h"
#include "platform/MessageQueue.h"
#include "platform/ThreadId.h"
#include "platform/ThreadMessage.h"
#include "platform/Window.h"

#include <algorithm>
#include <future>
#include <filesystem>
#include <system_error>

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
        if (entry.is_regular_file(error) && DicomObjectFile::IsPicture(platform::fromPath(entry.path())))
            found.push_back(platform::fromPath(entry.path()));
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

void CDicomBase::GetFilesForDICOM(const wchar_t* path, std::vector<CString>* list)
{
    if (!path || !list)
        return;
    if (DicomObjectFile::IsDicomFile(path)) {
        list->push_back(CString(path));
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(platform::toPath(path), error) || !DicomObjectFile::IsPicture(path))
        return;
    const std::wstring object = DicomObjectFile::WriteUltrasoundImage(path);
    if (!object.empty())
        list->push_back(CString(object.c_str()));
}

void CDicomBase::GetStudiesForDICOM(const wchar_t* path, std::vector<CString>* list)
{
    if (!path || !list)
        return;
    const std::filesystem::path file = platform::toPath(path);
    if (platform::fromPath(file.filename()) != L"study.xml")
        return;
    std::error_code error;
    std::vector<std::wstring> objects;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::wstring candidate = platform::fromPath(entry.path());
        if (DicomObjectFile::IsDicomFile(candidate))
            objects.push_back(candidate);
    }
    std::sort(objects.begin(), objects.end());
    for (const std::wstring& object : objects)
        list->push_back(CString(object.c_str()));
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
