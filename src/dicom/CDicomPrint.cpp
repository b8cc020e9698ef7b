#include "dicom/CDicomPrint.h"

#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "dicom/CDcmDeviceManager.h"
#include "dicom/DicomSendRequest.h"
#include "dicom/PrintAssociation.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <filesystem>
#include <memory>
#include <system_error>

CDicomPrint* CDicomPrint::m_active = nullptr;

int CDicomPrint::IsEnabled()
{
    return DicomPeer::FromProfile(L"Print").IsConfigured() ? 1 : 0;
}

CDicomPrint::CDicomPrint(const DicomPeer& peer)
    : m_peer(peer), m_queue(DicomQueueFile::Print(kvzPath::getPath(kvzPath::PatientInfo, L"")))
{
}

CDicomPrint::~CDicomPrint()
{
    StopThread();
}

CDicomPrint* CDicomPrint::Create()
{
    if (m_active)
        return m_active;
    const DicomPeer peer = DicomPeer::FromProfile(L"Print");
    if (!peer.IsConfigured())
        return nullptr;
    auto* print = new CDicomPrint(peer);
    if (!print->StartThread()) {
        delete print;
        return nullptr;
    }
    m_active = print;
    return m_active;
}

void CDicomPrint::Destroy()
{
    CDicomPrint* print = m_active;
    m_active = nullptr;
    delete print;
}

void CDicomPrint::OnThreadMessage(const MSG& msg)
{
    if (msg.message == kQueueFiles) {
        std::unique_ptr<DicomSendRequest> request(DicomSendRequest::From(msg));
        if (request && request->files)
            Deliver(*request);
    } else if (msg.message == kPrintNow || msg.message == kProcessQueue) {
        ProcessQueue();
    }
}

void CDicomPrint::Deliver(const DicomSendRequest& request)
{
    const std::vector<AEInfo> devices = request.devices ? *request.devices : CDcmDeviceManager::GetDefaultAE(AE_PRINT);
    for (const AEInfo& device : devices) {
        // Our own printer keeps the queue, printed at the next print order;
        // the others print now, once.
        if (device.SameEntity(m_peer)) {
            m_queue.Add(*request.files);
            continue;
        }
        PrintAssociation association(device.Peer());
        for (const std::wstring& object : *request.files)
            if (!association.PrintPicture(object))
                kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
                    L"DICOM print to %S failed for %s\n", device.m_aeTitle.c_str(), object.c_str());
    }
}

void CDicomPrint::OnDiscard(const MSG& msg)
{
    if (msg.message == kQueueFiles)
        DicomSendRequest::Discard(msg);
}

void CDicomPrint::ProcessQueue()
{
    const std::vector<std::wstring> pending = m_queue.Pending();
    if (pending.empty())
        return;
    const std::wstring scp = platform::fromUtf8(m_peer.aeTitle);
    PrintAssociation association(m_peer);
    for (const std::wstring& object : pending) {
        std::error_code error;
        if (!std::filesystem::exists(platform::toPath(object), error)) {
            m_queue.Done(object);
            continue;
        }
        if (association.PrintPicture(object))
            m_queue.Done(object);
        else
            m_queue.Failed(object, scp, 0);
    }
}
