#pragma once

#include "platform/BindStatusCallback.h"
#include "platform/Message.h"

// Sent to the progress window: the download's total size in bytes (wParam).
inline constexpr UINT WM_DOWNLOAD_BEGIN = WM_APP + 100;
// Sent to the progress window: the bytes received since the last progress
// message (wParam).
inline constexpr UINT WM_DOWNLOAD_PROGRESS = WM_APP + 101;

// Turns a download's progress reports into messages posted to a progress
// window, and stops the download when the caller's cancel flag is set.
// Created by the caller with one reference and handed to the download
// function; the last Release deletes it. Used from one thread: the count is
// not locked.
class CDownloadBindStatusCallback : public IBindStatusCallback {
public:
    // cancel is borrowed; null means the download cannot be cancelled.
    CDownloadBindStatusCallback(HWND target, bool* cancel);
    CDownloadBindStatusCallback(const CDownloadBindStatusCallback& other) = default;
    CDownloadBindStatusCallback& operator=(const CDownloadBindStatusCallback& other) = default;
    virtual ~CDownloadBindStatusCallback();

    HRESULT QueryInterface(REFIID id, void** object) override;
    unsigned long AddRef() override;
    unsigned long Release() override;

    HRESULT OnStartBinding(std::uint32_t reserved, IUnknown* binding) override;
    HRESULT GetPriority(long* priority) override;
    HRESULT OnLowResource(std::uint32_t reserved) override;
    HRESULT OnProgress(unsigned long progress, unsigned long progressMax, unsigned long statusCode,
                       const wchar_t* statusText) override;
    HRESULT OnStopBinding(HRESULT result, const wchar_t* error) override;
    HRESULT GetBindInfo(std::uint32_t* flags, BINDINFO* info) override;
    HRESULT OnDataAvailable(std::uint32_t flags, std::uint32_t size, void* format, void* medium) override;
    HRESULT OnObjectAvailable(REFIID id, IUnknown* object) override;

private:
    void post(UINT message, unsigned long value) const;

    HWND m_hwnd;
    bool* m_cancel;
    long m_refCount = 1;
    unsigned long m_lastProgress = 0;
};
