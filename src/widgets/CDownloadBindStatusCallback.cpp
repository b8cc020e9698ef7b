#include "widgets/CDownloadBindStatusCallback.h"

#include "platform/Window.h"
#include "sysutil/kvzLogger.h"

CDownloadBindStatusCallback::CDownloadBindStatusCallback(HWND target, bool* cancel)
    : m_hwnd(target), m_cancel(cancel)
{
}

CDownloadBindStatusCallback::~CDownloadBindStatusCallback() = default;

HRESULT CDownloadBindStatusCallback::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_INVALIDARG;
    if (!(id == IID_IUnknown) && !(id == IID_IBindStatusCallback)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IBindStatusCallback*>(this);
    return S_OK;
}

unsigned long CDownloadBindStatusCallback::AddRef()
{
    return static_cast<unsigned long>(++m_refCount);
}

unsigned long CDownloadBindStatusCallback::Release()
{
    const long count = --m_refCount;
    if (count == 0)
        delete this;
    return static_cast<unsigned long>(count);
}

HRESULT CDownloadBindStatusCallback::OnStartBinding(std::uint32_t, IUnknown*)
{
    return S_OK;
}

HRESULT CDownloadBindStatusCallback::GetPriority(long*)
{
    return S_OK;
}

HRESULT CDownloadBindStatusCallback::OnLowResource(std::uint32_t)
{
    return S_OK;
}

HRESULT CDownloadBindStatusCallback::OnProgress(unsigned long progress, unsigned long progressMax,
                                                unsigned long statusCode, const wchar_t*)
{
    if (m_cancel && *m_cancel) {
        kvzLogger::kvzLogHelper("src/widgets/CDownloadBindStatusCallback", "CDownloadBindStatusCallback::OnProgress",
                                __LINE__, kvzLogger::LOG_WARN, 0)(
            L"The user has canceled an update while a download was in progress");
        return E_ABORT;
    }
    switch (statusCode) {
    case BINDSTATUS_BEGINDOWNLOADDATA:
        post(WM_DOWNLOAD_BEGIN, progressMax);
        m_lastProgress = 0;
        [[fallthrough]];
    case BINDSTATUS_DOWNLOADINGDATA: {
        const unsigned long delta = progress - m_lastProgress;
        m_lastProgress = progress;
        if (delta != 0)
            post(WM_DOWNLOAD_PROGRESS, delta);
        break;
    }
    case BINDSTATUS_ENDDOWNLOADDATA:
        if (progressMax != m_lastProgress)
            post(WM_DOWNLOAD_PROGRESS, progressMax - m_lastProgress);
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT CDownloadBindStatusCallback::OnStopBinding(HRESULT, const wchar_t*)
{
    return S_OK;
}

HRESULT CDownloadBindStatusCallback::GetBindInfo(std::uint32_t* flags, BINDINFO*)
{
    if (flags)
        *flags = BINDF_RESYNCHRONIZE;
    return S_OK;
}

HRESULT CDownloadBindStatusCallback::OnDataAvailable(std::uint32_t, std::uint32_t, void*, void*)
{
    return S_OK;
}

HRESULT CDownloadBindStatusCallback::OnObjectAvailable(REFIID, IUnknown*)
{
    return S_OK;
}

void CDownloadBindStatusCallback::post(UINT message, unsigned long value) const
{
    platform::postMessage(m_hwnd, message, static_cast<WPARAM>(value), 0);
}
