#pragma once

#include "platform/CString.h"
#include "platform/Message.h"

#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// WM_APP+12: the worklist's notices to its owner window (wParam the event,
// lParam its value).
inline constexpr UINT WM_DICOM_WORKLIST_EVENT = WM_APP + 12;

// A DICOM service running on a thread of its own with a message queue: the
// callers post thread messages to m_nThreadID, the service answers its owner
// window with posted messages.
class CDicomBase {
public:
    CDicomBase() = default;
    virtual ~CDicomBase();
    CDicomBase(const CDicomBase&) = delete;
    CDicomBase& operator=(const CDicomBase&) = delete;

    // The window that receives the notices from now on (null: none); returns
    // the previous one. Once it returns, no further notice is posted to the
    // previous window.
    HWND SetOwner(HWND owner);
    HWND GetOwner() const;

    // The files of a study folder that are sent as DICOM objects: its
    // pictures, in name order (side records, thumbnails' folders and movies
    // are left out).
    static void GetFilesForDICOM(const std::wstring& folder, std::vector<std::wstring>& files);
    // What a queued export file gives the services: a DICOM file itself,
    // a picture its ultrasound image, made in a private temporary folder;
    // anything else nothing.
    static void GetFilesForDICOM(const wchar_t* path, std::vector<CString>* list);
    // What the storage service receives for a queued study record
    // (study.xml): the DICOM files of its study folder, in name order;
    // nothing for any other file.
    static void GetStudiesForDICOM(const wchar_t* path, std::vector<CString>* list);

    // The service thread's id, for posted thread messages; 0 while it does
    // not run.
    std::uint32_t m_nThreadID = 0;

protected:
    // Starts the thread and returns once its queue takes posts.
    bool StartThread();
    // Asks the thread to end and waits for it; messages still waiting are
    // handed to OnDiscard.
    void StopThread();
    // Posts the notice to the owner, if any.
    void Notify(UINT message, WPARAM event, LPARAM value) const;

    // Runs on the service thread for every message posted to it.
    virtual void OnThreadMessage(const MSG& msg) = 0;
    // Runs for a posted message the thread never took (it ended first), so
    // that what the message hands over is freed.
    virtual void OnDiscard(const MSG& msg) { (void)msg; }

private:
    void ThreadMain(std::promise<std::uint32_t>* started);

    std::thread m_thread;
    mutable std::mutex m_ownerMutex;
    HWND m_owner = nullptr;
};
