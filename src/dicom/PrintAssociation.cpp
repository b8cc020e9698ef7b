#include "dicom/PrintAssociation.h"

#include "platform/FileName.h"

#include <QImage>
#include <QString>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmpstat/dvpspr.h>

#include <algorithm>
#include <vector>

namespace {

// Warning states (0xB...) still print.
bool printSucceeded(const OFCondition& condition, Uint16 status)
{
    return condition.good() && (status == STATUS_Success || (status & 0xF000) == 0xB000);
}

// The response datasets of the N-requests are ours to free.
struct PrintReply {
    DcmDataset* dataset = nullptr;
    ~PrintReply() { delete dataset; }
};

bool printGreyImage(const std::wstring& picture, DcmItem& image)
{
    QImage source(QString::fromStdString(platform::toPath(picture).string()));
    if (source.isNull() || source.width() > 0xFFFF || source.height() > 0xFFFF)
        return false;
    source = source.convertToFormat(QImage::Format_Grayscale8);
    const int width = source.width();
    const int height = source.height();
    std::vector<Uint8> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uchar* line = source.constScanLine(y);
        std::copy(line, line + width, pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width));
    }
    if (pixels.size() % 2)
        pixels.push_back(0);
    image.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    image.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    image.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(height));
    image.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(width));
    image.putAndInsertString(DCM_PixelAspectRatio, "1\\1");
    image.putAndInsertUint16(DCM_BitsAllocated, 8);
    image.putAndInsertUint16(DCM_BitsStored, 8);
    image.putAndInsertUint16(DCM_HighBit, 7);
    image.putAndInsertUint16(DCM_PixelRepresentation, 0);
    image.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    return true;
}

} // namespace

PrintAssociation::PrintAssociation(const DicomPeer& peer) : m_printer(std::make_unique<DVPSPrintMessageHandler>())
{
    if (!peer.IsConfigured())
        return;
    m_printer->setTimeout(DIMSE_NONBLOCKING, 30);
    m_open = m_printer
                 ->negotiateAssociation(nullptr, peer.callingAETitle.c_str(), peer.aeTitle.c_str(), peer.host.c_str(),
                                        peer.port, 32768, OFFalse, OFFalse, OFFalse)
                 .good();
}

PrintAssociation::~PrintAssociation()
{
    if (m_open)
        m_printer->releaseAssociation();
}

bool PrintAssociation::PrintPicture(const std::wstring& picture)
{
    if (!m_open)
        return false;
    DcmDataset imageBox;
    DcmItem* image = nullptr;
    if (imageBox.findOrCreateSequenceItem(DCM_BasicGrayscaleImageSequence, image, 0).bad() || !image
        || !printGreyImage(picture, *image))
        return false;
    imageBox.putAndInsertUint16(DCM_ImageBoxPosition, 1);

    Uint16 status = 0;
    OFString session;
    DcmDataset sessionAttributes;
    sessionAttributes.putAndInsertString(DCM_NumberOfCopies, "1");
    PrintReply sessionReply;
    if (!printSucceeded(m_printer->createRQ(UID_BasicFilmSessionSOPClass, session, &sessionAttributes, status,
                                            sessionReply.dataset),
                        status))
        return false;

    bool printed = false;
    OFString film;
    DcmDataset filmAttributes;
    filmAttributes.putAndInsertString(DCM_ImageDisplayFormat, "STANDARD\\1,1");
    DcmItem* reference = nullptr;
    if (filmAttributes.findOrCreateSequenceItem(DCM_ReferencedFilmSessionSequence, reference, 0).good() && reference) {
        reference->putAndInsertString(DCM_ReferencedSOPClassUID, UID_BasicFilmSessionSOPClass);
        reference->putAndInsertString(DCM_ReferencedSOPInstanceUID, session.c_str());
    }
    PrintReply filmReply;
    if (printSucceeded(m_printer->createRQ(UID_BasicFilmBoxSOPClass, film, &filmAttributes, status, filmReply.dataset),
                       status)
        && filmReply.dataset) {
        // The reply also names the film session: the image box is the one
        // in its own sequence.
        OFString imageBoxUid;
        DcmItem* imageBoxReference = nullptr;
        if (filmReply.dataset->findAndGetSequenceItem(DCM_ReferencedImageBoxSequence, imageBoxReference, 0).good()
            && imageBoxReference)
            imageBoxReference->findAndGetOFString(DCM_ReferencedSOPInstanceUID, imageBoxUid);
        PrintReply setReply;
        PrintReply actionReply;
        printed = !imageBoxUid.empty()
            && printSucceeded(m_printer->setRQ(UID_BasicGrayscaleImageBoxSOPClass, imageBoxUid.c_str(), &imageBox,
                                               status, setReply.dataset),
                              status)
            && printSucceeded(m_printer->actionRQ(UID_BasicFilmBoxSOPClass, film.c_str(), 1, nullptr, status,
                                                  actionReply.dataset),
                              status);
    }
    // The session goes whatever became of the film, so the printer keeps
    // nothing half made.
    Uint16 deleted = 0;
    m_printer->deleteRQ(UID_BasicFilmSessionSOPClass, session.c_str(), deleted);
    return printed;
}
