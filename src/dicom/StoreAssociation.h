#pragma once

#include "dicom/DicomPeer.h"

#include <memory>
#include <string>

class DcmSCU;

// One association to a storage peer for a run over the queue.
class StoreAssociation {
public:
    explicit StoreAssociation(const DicomPeer& peer);
    ~StoreAssociation();
    StoreAssociation(const StoreAssociation&) = delete;
    StoreAssociation& operator=(const StoreAssociation&) = delete;

    bool IsOpen() const { return m_open; }
    // Sends a DICOM file as it is, and a picture as a secondary capture;
    // true when the peer answered success.
    bool SendObject(const std::wstring& object);

private:
    std::unique_ptr<DcmSCU> m_scu;
    bool m_open = false;
};
