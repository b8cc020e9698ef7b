/*
 * Sends stored objects to a storage peer over one association opened in the constructor.
 * SendObject obtains a dataset, either loaded from a DICOM file or built from a picture, finds the
 * presentation context for its SOP class and sends it. m_open guards sending and the release in
 * the destructor.
 */
#include "dicom/StoreAssociation.h"

#include "dicom/DicomObjectFile.h"
#include "dicom/SecondaryCapture.h"
#include "dicom/ScuAssociation.h"
#include "platform/FileName.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scu.h>

StoreAssociation::StoreAssociation(const DicomPeer& peer) : m_scu(std::make_unique<DcmSCU>())
{
    if (!peer.IsConfigured())
        return;
    // The kinds of objects a study of ours holds.
    m_open = OpenScuAssociation(*m_scu, peer,
                                {UID_SecondaryCaptureImageStorage, UID_UltrasoundImageStorage,
                                 UID_UltrasoundMultiframeImageStorage, UID_EnhancedUSVolumeStorage,
                                 UID_MultiframeTrueColorSecondaryCaptureImageStorage,
                                 UID_EncapsulatedPDFStorage, UID_ComprehensiveSRStorage},
                                60);
}

StoreAssociation::~StoreAssociation()
{
    if (m_open)
        m_scu->releaseAssociation();
}

bool StoreAssociation::SendObject(const std::wstring& object)
{
    if (!m_open)
        return false;
    // dataset only points into picture or file, so both are declared out here to outlive the send.
    std::unique_ptr<DcmDataset> picture;
    DcmFileFormat file;
    DcmDataset* dataset = nullptr;
    if (DicomObjectFile::IsDicomFile(object)) {
        // Sent in an uncompressed syntax, as the association offers.
        DicomObjectFile::RegisterDecoders();
        if (file.loadFile(platform::toPath(object).string().c_str()).bad())
            return false;
        dataset = file.getDataset();
        if (dataset->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()
            || !dataset->canWriteXfer(EXS_LittleEndianExplicit))
            return false;
    } else {
        picture = SecondaryCapture::FromPicture(object);
        dataset = picture.get();
    }
    OFString sopClass;
    // A null dataset means that the picture could not be turned into a capture.
    if (!dataset || dataset->findAndGetOFString(DCM_SOPClassUID, sopClass).bad())
        return false;
    const T_ASC_PresentationContextID context = m_scu->findPresentationContextID(sopClass, "");
    // Zero means the peer accepted no context for this kind of object; the association stays
    // usable for others.
    if (context == 0)
        return false;
    Uint16 status = 0xFFFF;
    const OFCondition sent = m_scu->sendSTORERequest(context, "", dataset, status);
    if (sent.bad()) {
        // The association is of no further use after a network failure.
        m_open = false;
        return false;
    }
    // Only plain success counts here; a warning status gives false, unlike in printing.
    return status == STATUS_Success;
}
