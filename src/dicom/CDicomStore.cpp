#include "dicom/CDicomStore.h"

#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "dicom/CDcmDeviceManager.h"
#include "dicom/DicomSendRequest.h"
#include "dicom/StoreAssociation.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

CDicomStore* CDicomStore::m_active = nullptr;

int CDicomStore::IsEnabled()
{
    return DicomPeer::FromProfile(L"Store").IsConfigured() ? 1 : 0;
}

CDicomStore::CDicomStore(const DicomPeer& peer)
    : m_peer(peer),
      m_queue(DicomQueueFile::Storage(kvzPath::getPath(kvzPath::PatientInfo, L""))),
      m_kept(kvzPath::getPath(kvzPath::PatientInfo, L""))
{
}

CDicomStore::~CDicomStore()
{
    StopThread();
}

CDicomStore* CDicomStore::Create()
{
    if (m_active)
        return m_active;
    const DicomPeer peer = DicomPeer::FromProfile(L"Store");
    if (!peer.IsConfigured())
        return nullptr;
    auto* store = new CDicomStore(peer);
    if (!store->StartThread()) {
        delete store;
        return nullptr;
    }
    m_active = store;
    return m_active;
}

void CDicomStore::Destroy()
{
    CDicomStore* store = m_active;
    m_active = nullptr;
    delete store;
}

void CDicomStore::OnThreadMessage(const MSG& msg)
{
    if (msg.message == kStoreFiles) {
        std::unique_ptr<DicomSendRequest> request(DicomSendRequest::From(msg));
        if (request && request->files)
            Deliver(*request);
        ProcessQueue();
    } else if (msg.message == kProcessQueue) {
        ProcessQueue();
    }
}

void CDicomStore::Deliver(const DicomSendRequest& request)
{
    const std::vector<AEInfo> devices =
        request.devices ? *request.devices : CDcmDeviceManager::GetDefaultAE(AE_STORAGE);
    const bool queued = std::any_of(devices.begin(), devices.end(),
                                    [this](const AEInfo& device) { return device.SameEntity(m_peer); });
    const std::vector<std::wstring> files = queued ? m_kept.Keep(*request.files) : *request.files;
    for (const AEInfo& device : devices) {
        // Our own peer keeps the queue with its retries; the others get one
        // attempt now.
        if (device.SameEntity(m_peer)) {
            m_queue.Add(files);
            continue;
        }
        StoreAssociation association(device.Peer());
        for (const std::wstring& object : files)
            if (!association.SendObject(object))
                kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
                    L"DICOM store to %S failed for %s\n", device.m_aeTitle.c_str(), object.c_str());
    }
    if (!queued)
        DicomKeptObjects::Discard(files);
}

void CDicomStore::OnDiscard(const MSG& msg)
{
    if (msg.message == kStoreFiles)
        DicomSendRequest::Discard(msg);
}

void CDicomStore::ProcessQueue()
{
    const std::vector<std::wstring> pending = m_queue.Pending();
    if (pending.empty())
        return;
    const int maxAttempts = sysutil::GetProfileIntW(L"Settings\\DICOM\\Store", L"MaxAttempts", 3);
    const std::wstring scp = platform::fromUtf8(m_peer.aeTitle);
    StoreAssociation association(m_peer);
    for (const std::wstring& object : pending) {
        std::error_code error;
        if (!std::filesystem::exists(platform::toPath(object), error)) {
            // Nothing left to send: the object was deleted with its study.
            m_queue.Done(object);
            continue;
        }
        // A sent object is named by no queue any more. One given up stays
        // kept: the failed list names it until the operator deletes the row.
        if (!association.SendObject(object))
            m_queue.Failed(object, scp, maxAttempts);
        else if (m_queue.Done(object))
            m_kept.Release(object);
    }
}
