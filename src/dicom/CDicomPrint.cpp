#include "dicom/CDicomPrint.h"

#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "dicom/CDcmDeviceManager.h"
#include "dicom/DicomSendRequest.h"
#include "dicom/PrintAssociation.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

CDicomPrint* CDicomPrint::m_active = nullptr;

int CDicomPrint::IsEnabled()
{
    return DicomPeer::FromProfile(L"Print").IsConfigured() ? 1 : 0;
}

CDicomPrint::CDicomPrint(AEInfo device)
    : m_device(std::move(device)),
      m_queue(DicomQueueFile::Print(kvzPath::getPath(kvzPath::PatientInfo, L""))),
      m_kept(kvzPath::getPath(kvzPath::PatientInfo, L""))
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
    AEInfo device = CDcmDeviceManager::ServiceDevice(AE_PRINT);
    if (!device.Peer().IsConfigured())
        return nullptr;
    auto* print = new CDicomPrint(std::move(device));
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

void CDicomPrint::PrintFilms(const AEInfo& device, const std::vector<std::wstring>& pictures,
                             const std::function<void(const std::wstring&, bool)>& done)
{
    PrintAssociation association(device);
    const std::size_t perFilm = association.ImagesPerFilm();
    for (std::size_t first = 0; first < pictures.size(); first += perFilm) {
        const auto end = pictures.begin() + static_cast<std::ptrdiff_t>(std::min(pictures.size(), first + perFilm));
        const std::vector<std::wstring> film(pictures.begin() + static_cast<std::ptrdiff_t>(first), end);
        std::vector<std::wstring> unreadable;
        const bool printed = association.PrintFilm(film, unreadable);
        for (const std::wstring& object : film)
            done(object, printed && std::find(unreadable.begin(), unreadable.end(), object) == unreadable.end());
    }
}

void CDicomPrint::Deliver(const DicomSendRequest& request)
{
    const std::vector<AEInfo> devices = request.devices ? *request.devices : CDcmDeviceManager::GetDefaultAE(AE_PRINT);
    const DicomPeer own = m_device.Peer();
    const bool queued = std::any_of(devices.begin(), devices.end(),
                                    [&own](const AEInfo& device) { return device.SameEntity(own); });
    const std::vector<std::wstring> files = queued ? m_kept.Keep(*request.files) : *request.files;
    for (const AEInfo& device : devices) {
        // Our own printer keeps the queue, printed at the next print order;
        // the others print now, once.
        if (device.SameEntity(own)) {
            m_queue.Add(files);
            continue;
        }
        PrintFilms(device, files, [&device](const std::wstring& object, bool printed) {
            if (!printed)
                kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
                    L"DICOM print to %S failed for %s\n", device.m_aeTitle.c_str(), object.c_str());
        });
    }
    if (!queued)
        DicomKeptObjects::Discard(files);
}

void CDicomPrint::OnDiscard(const MSG& msg)
{
    if (msg.message == kQueueFiles)
        DicomSendRequest::Discard(msg);
}

void CDicomPrint::ProcessQueue()
{
    std::vector<std::wstring> pending;
    for (const std::wstring& object : m_queue.Pending()) {
        std::error_code error;
        if (std::filesystem::exists(platform::toPath(object), error))
            pending.push_back(object);
        else
            m_queue.Done(object);
    }
    if (pending.empty())
        return;
    const std::wstring scp = platform::fromUtf8(m_device.m_aeTitle);
    PrintFilms(m_device, pending, [this, &scp](const std::wstring& object, bool printed) {
        if (!printed)
            m_queue.Failed(object, scp, 0);
        else if (m_queue.Done(object))
            m_kept.Release(object);
    });
}
