#pragma once

#include "dicom/CDicomBase.h"
#include "dicom/DicomPeer.h"
#include "dicom/DicomQueueFile.h"

struct DicomSendRequest;

// The print service: kQueueFiles (wParam 0, lParam a DicomSendRequest the
// thread takes over) queues the job's pictures; kPrintNow and
// kProcessQueue print what is queued. A printed picture leaves the queue;
// one that did not print keeps its entry with its attempts counted until
// the operator deletes it.
class CDicomPrint : public CDicomBase {
public:
    static constexpr UINT kQueueFiles = WM_APP + 0x197;
    static constexpr UINT kPrintNow = WM_APP + 0x193;
    static constexpr UINT kProcessQueue = 0x8195;

    // Nonzero when a print peer is configured.
    static int IsEnabled();
    static CDicomPrint* Create();
    static void Destroy();
    static CDicomPrint* GetActiveInterface() { return m_active; }

    ~CDicomPrint() override;

private:
    explicit CDicomPrint(const DicomPeer& peer);

    void OnThreadMessage(const MSG& msg) override;
    void OnDiscard(const MSG& msg) override;
    // Hands the request's files to each of its devices, or to the default
    // devices when it names none.
    void Deliver(const DicomSendRequest& request);
    void ProcessQueue();

    static CDicomPrint* m_active;
    const DicomPeer m_peer;
    DicomQueueFile m_queue;
};
