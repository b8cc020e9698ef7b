#include "dicom/CDicomPrint.h"

#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "dicom/DicomFileJob.h"
#include "dicom/PrintAssociation.h"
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
        std::unique_ptr<DicomFileJob> job(DicomFileJob::From(msg));
        if (job && job->files)
            m_queue.Add(*job->files);
    } else if (msg.message == kPrintNow || msg.message == kProcessQueue) {
        ProcessQueue();
    }
}

void CDicomPrint::OnDiscard(const MSG& msg)
{
    if (msg.message == kQueueFiles)
        DicomFileJob::Discard(msg);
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
