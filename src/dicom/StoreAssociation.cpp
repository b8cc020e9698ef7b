#include "dicom/StoreAssociation.h"

#include "dicom/SecondaryCapture.h"
#include "dicom/ScuAssociation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scu.h>

StoreAssociation::StoreAssociation(const DicomPeer& peer) : m_scu(std::make_unique<DcmSCU>())
{
    if (!peer.IsConfigured())
        return;
    m_open = OpenScuAssociation(*m_scu, peer, UID_SecondaryCaptureImageStorage, 60);
}

StoreAssociation::~StoreAssociation()
{
    if (m_open)
        m_scu->releaseAssociation();
}

bool StoreAssociation::SendPicture(const std::wstring& picture)
{
    if (!m_open)
        return false;
    const T_ASC_PresentationContextID context = m_scu->findPresentationContextID(UID_SecondaryCaptureImageStorage, "");
    if (context == 0)
        return false;
    std::unique_ptr<DcmDataset> dataset = SecondaryCapture::FromPicture(picture);
    if (!dataset)
        return false;
    Uint16 status = 0xFFFF;
    const OFCondition sent = m_scu->sendSTORERequest(context, "", dataset.get(), status);
    if (sent.bad()) {
        // The association is of no further use after a network failure.
        m_open = false;
        return false;
    }
    return status == STATUS_Success;
}
