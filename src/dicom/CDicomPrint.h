#pragma once

#include "dicom/AEInfo.h"
#include "dicom/CDicomBase.h"
#include "dicom/DicomKeptObjects.h"
#include "dicom/DicomQueueFile.h"

#include <functional>
#include <string>
#include <vector>

struct DicomSendRequest;

// The print service: kQueueFiles (wParam 0, lParam a DicomSendRequest the
// thread takes over) queues the job's pictures; kPrintNow and
// kProcessQueue print what is queued. Pictures print in films of the
// device's parameters, as many to a film as its display format holds. A
// printed picture leaves the queue; one that did not print keeps its entry
// with its attempts counted until the operator deletes it. Objects made
// from pictures are kept while the queue names them.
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
    explicit CDicomPrint(AEInfo device);

    void OnThreadMessage(const MSG& msg) override;
    void OnDiscard(const MSG& msg) override;
    // Hands the request's files to each of its devices, or to the default
    // devices when it names none.
    void Deliver(const DicomSendRequest& request);
    void ProcessQueue();
    // Prints the pictures on the device film by film; done sees each
    // picture with whether it printed.
    static void PrintFilms(const AEInfo& device, const std::vector<std::wstring>& pictures,
                           const std::function<void(const std::wstring&, bool)>& done);

    static CDicomPrint* m_active;
    // Our own printer, which keeps the queue.
    const AEInfo m_device;
    DicomQueueFile m_queue;
    DicomKeptObjects m_kept;
};
