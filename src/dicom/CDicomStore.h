#pragma once

#include "dicom/CDicomBase.h"
#include "dicom/DicomKeptObjects.h"
#include "dicom/DicomPeer.h"
#include "dicom/DicomQueueFile.h"

struct DicomSendRequest;

// The storage service: kStoreFiles (wParam 1, lParam a DicomSendRequest the
// thread takes over) queues the job's files and sends the queue to the
// peer; kProcessQueue sends what is still queued. Sent objects leave the
// queue; a failed one keeps its entry with its attempts counted, and moves
// to the failed list after `MaxAttempts` ("Settings\DICOM\Store", default 3).
// Objects made from pictures are kept while the queue names them.
class CDicomStore : public CDicomBase {
public:
    static constexpr UINT kStoreFiles = WM_APP + 0xCA;
    static constexpr UINT kProcessQueue = 0x80CD;

    // Nonzero when a store peer is configured.
    static int IsEnabled();
    // Starts the service (null without a peer); a second call keeps it.
    static CDicomStore* Create();
    static void Destroy();
    static CDicomStore* GetActiveInterface() { return m_active; }

    ~CDicomStore() override;

private:
    explicit CDicomStore(const DicomPeer& peer);

    void OnThreadMessage(const MSG& msg) override;
    void OnDiscard(const MSG& msg) override;
    // Hands the request's files to each of its devices, or to the default
    // devices when it names none.
    void Deliver(const DicomSendRequest& request);
    void ProcessQueue();

    static CDicomStore* m_active;
    const DicomPeer m_peer;
    DicomQueueFile m_queue;
    DicomKeptObjects m_kept;
};
