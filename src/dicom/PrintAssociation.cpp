/*
 * Renders pictures to 8-bit grey and drives a DICOM printer through one film at a time. The
 * constructor negotiates the association, and m_open then decides whether PrintFilm may send and
 * whether the destructor has something to release. PrintFilm first builds an image box dataset for
 * each readable picture, so unreadable input is sorted out before the printer hears of the film.
 * Then come the requests in the order the service needs: session, film box, image boxes, print
 * action, session deletion. The later steps use UIDs that earlier replies gave.
 */
#include "dicom/PrintAssociation.h"

#include "dicom/DicomObjectFile.h"
#include "platform/FileName.h"

#include <QImage>
#include <QString>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmpstat/dvpspr.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Warning states (0xB...) still print.
bool printSucceeded(const OFCondition& condition, Uint16 status)
{
    // The top four bits mark a warning: 0xB604 & 0xF000 is 0xB000 and passes, while 0x0106 gives 0
    // and fails. The condition counts too, because PrintFilm reuses one status variable for its
    // requests.
    return condition.good() && (status == STATUS_Success || (status & 0xF000) == 0xB000);
}

// The response datasets of the N-requests are ours to free.
struct PrintReply {
    // Null until a request fills it in, so a reply without a dataset deletes nothing. Each request
    // needs a PrintReply of its own, as a second one would overwrite the pointer.
    DcmDataset* dataset = nullptr;
    ~PrintReply() { delete dataset; }
};

// One byte per pixel, row after row with no padding between them, so row y starts at y * width.
// Both dimensions fit in 16 bits once a reader has returned true.
struct GreyPixels {
    int width = 0;
    int height = 0;
    std::vector<Uint8> pixels;
};

// A DICOM file rendered to 8-bit grey by the toolkit (colour images through
// their luminance), with its own window when it carries one.
bool printGreyOfDicom(const std::wstring& file, GreyPixels& grey)
{
    // The toolkit can decode compressed pixel data only if the codecs are registered before the
    // image is opened.
    DicomObjectFile::RegisterDecoders();
    DicomImage image(platform::toPath(file).string().c_str());
    if (image.getStatus() != EIS_Normal)
        return false;
    // Stays null for an image that is already monochrome, and shown then refers to image itself.
    // Both objects have to live until the pixels are copied out below.
    std::unique_ptr<DicomImage> monochrome(image.isMonochrome() ? nullptr : image.createMonochromeImage());
    DicomImage& shown = monochrome ? *monochrome : image;
    if (shown.getWindowCount() > 0)
        shown.setWindow(0);
    const unsigned long width = shown.getWidth();
    const unsigned long height = shown.getHeight();
    // Rows and Columns are 16-bit values: a width of 65536 would turn into 0 in the casts of
    // printGreyImage.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    // The buffer belongs to the DicomImage, hence the copy into grey. Without a frame argument the
    // first frame is rendered, so a multi-frame object prints as that one frame.
    const auto* data = static_cast<const Uint8*>(shown.getOutputData(8));
    if (!data)
        return false;
    grey.width = static_cast<int>(width);
    grey.height = static_cast<int>(height);
    grey.pixels.assign(data, data + width * height);
    return true;
}

bool printGreyOfPicture(const std::wstring& picture, GreyPixels& grey)
{
    QImage source(QString::fromStdString(platform::toPath(picture).string()));
    if (source.isNull() || source.width() > 0xFFFF || source.height() > 0xFFFF)
        return false;
    source = source.convertToFormat(QImage::Format_Grayscale8);
    grey.width = source.width();
    grey.height = source.height();
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height));
    // QImage pads scan lines to four bytes: at width 5 a line takes 8 bytes, of which 5 are
    // copied, and row 2 lands at offset 10.
    for (int y = 0; y < grey.height; ++y) {
        const uchar* line = source.constScanLine(y);
        std::copy(line, line + grey.width,
                  grey.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * grey.width));
    }
    return true;
}

bool printGreyImage(const std::wstring& object, DcmItem& image)
{
    GreyPixels grey;
    if (!(DicomObjectFile::IsDicomFile(object) ? printGreyOfDicom(object, grey) : printGreyOfPicture(object, grey)))
        return false;
    // DICOM values have an even length: 5 by 3 pixels make 15 bytes and get one zero. Rows and
    // Columns still give the true size, so the extra byte is not part of the picture.
    if (grey.pixels.size() % 2)
        grey.pixels.push_back(0);
    image.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    image.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    image.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(grey.height));
    image.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(grey.width));
    image.putAndInsertString(DCM_PixelAspectRatio, "1\\1");
    image.putAndInsertUint16(DCM_BitsAllocated, 8);
    image.putAndInsertUint16(DCM_BitsStored, 8);
    image.putAndInsertUint16(DCM_HighBit, 7);
    image.putAndInsertUint16(DCM_PixelRepresentation, 0);
    image.putAndInsertUint8Array(DCM_PixelData, grey.pixels.data(), static_cast<unsigned long>(grey.pixels.size()));
    return true;
}

// Optional attributes go only when the device names a value.
void printOptional(DcmItem& item, const DcmTagKey& tag, const std::string& value)
{
    if (!value.empty())
        item.putAndInsertString(tag, value.c_str());
}

// Zero and negative values count as not set, and large ones are capped instead of wrapping round:
// 70000 goes out as 65535.
void printOptionalDensity(DcmItem& item, const DcmTagKey& tag, std::int32_t value)
{
    if (value > 0)
        item.putAndInsertUint16(tag, static_cast<Uint16>(std::min<std::int32_t>(value, 0xFFFF)));
}

} // namespace

PrintAssociation::PrintAssociation(const AEInfo& device)
    : m_device(device), m_printer(std::make_unique<DVPSPrintMessageHandler>())
{
    const DicomPeer peer = device.Peer();
    if (!peer.IsConfigured())
        return;
    m_printer->setTimeout(DIMSE_NONBLOCKING, 30);
    // Negotiates neither presentation LUT nor annotation boxes. A failure throws nothing and only
    // leaves m_open false, after which PrintFilm returns false at once.
    m_open = m_printer
                 ->negotiateAssociation(nullptr, peer.callingAETitle.c_str(), peer.aeTitle.c_str(), peer.host.c_str(),
                                        peer.port, 32768, OFFalse, OFFalse, OFFalse)
                 .good();
}

// Defined here because the header only forward-declares the handler, and m_printer can be
// destroyed only where that type is complete.
PrintAssociation::~PrintAssociation()
{
    if (m_open)
        m_printer->releaseAssociation();
}

std::size_t PrintAssociation::ImagesPerFilm() const
{
    // 3 columns by 4 rows hold 12 pictures; a count of 0 is taken as 1 and 20 as 16. PrintFilm
    // clamps the display format to the same limits, and the two must stay equal or the pictures
    // could outnumber the places the printer was told of.
    const auto places = [](std::int32_t count) { return static_cast<std::size_t>(std::clamp(count, 1, 16)); };
    return places(m_device.m_displayColumns) * places(m_device.m_displayRows);
}

bool PrintAssociation::PrintFilm(const std::vector<std::wstring>& pictures, std::vector<std::wstring>& unreadable)
{
    if (!m_open || pictures.empty() || pictures.size() > ImagesPerFilm())
        return false;
    std::vector<std::unique_ptr<DcmDataset>> imageBoxes;
    for (const std::wstring& picture : pictures) {
        auto imageBox = std::make_unique<DcmDataset>();
        DcmItem* image = nullptr;
        if (imageBox->findOrCreateSequenceItem(DCM_BasicGrayscaleImageSequence, image, 0).bad() || !image
            || !printGreyImage(picture, *image)) {
            unreadable.push_back(picture);
            continue;
        }
        // Counts the boxes kept, not the pictures seen: if the second of three pictures is
        // unreadable, the third takes position 2 and the film has no gap.
        imageBox->putAndInsertUint16(DCM_ImageBoxPosition, static_cast<Uint16>(imageBoxes.size() + 1));
        printOptional(*imageBox, DCM_Polarity, m_device.m_polarity);
        imageBoxes.push_back(std::move(imageBox));
    }
    if (imageBoxes.empty())
        return false;

    Uint16 status = 0;
    OFString session;
    DcmDataset sessionAttributes;
    sessionAttributes.putAndInsertString(DCM_NumberOfCopies, "1");
    printOptional(sessionAttributes, DCM_PrintPriority, m_device.m_printPriority);
    printOptional(sessionAttributes, DCM_MediumType, m_device.m_mediumType);
    printOptional(sessionAttributes, DCM_FilmDestination, m_device.m_filmDestination);
    PrintReply sessionReply;
    // createRQ fills the empty session with the new instance's UID. A refused session leaves
    // nothing to delete, so this return may skip the deletion at the end.
    if (!printSucceeded(m_printer->createRQ(UID_BasicFilmSessionSOPClass, session, &sessionAttributes, status,
                                            sessionReply.dataset),
                        status))
        return false;

    bool printed = false;
    OFString film;
    DcmDataset filmAttributes;
    // Two columns and three rows give "STANDARD\2,3": columns come first.
    const std::string format = "STANDARD\\" + std::to_string(std::clamp(m_device.m_displayColumns, 1, 16)) + ","
        + std::to_string(std::clamp(m_device.m_displayRows, 1, 16));
    filmAttributes.putAndInsertString(DCM_ImageDisplayFormat, format.c_str());
    printOptional(filmAttributes, DCM_FilmOrientation, m_device.m_filmOrientation);
    printOptional(filmAttributes, DCM_FilmSizeID, m_device.m_filmSize);
    printOptional(filmAttributes, DCM_MagnificationType, m_device.m_magnification);
    printOptional(filmAttributes, DCM_SmoothingType, m_device.m_smoothing);
    printOptional(filmAttributes, DCM_BorderDensity, m_device.m_borderDensity);
    printOptional(filmAttributes, DCM_EmptyImageDensity, m_device.m_emptyImageDensity);
    printOptionalDensity(filmAttributes, DCM_MinDensity, m_device.m_minDensity);
    printOptionalDensity(filmAttributes, DCM_MaxDensity, m_device.m_maxDensity);
    printOptional(filmAttributes, DCM_Trim, m_device.m_trim);
    printOptional(filmAttributes, DCM_ConfigurationInformation, m_device.m_configurationInfo);
    DcmItem* reference = nullptr;
    if (filmAttributes.findOrCreateSequenceItem(DCM_ReferencedFilmSessionSequence, reference, 0).good() && reference) {
        reference->putAndInsertString(DCM_ReferencedSOPClassUID, UID_BasicFilmSessionSOPClass);
        reference->putAndInsertString(DCM_ReferencedSOPInstanceUID, session.c_str());
    }
    PrintReply filmReply;
    if (printSucceeded(m_printer->createRQ(UID_BasicFilmBoxSOPClass, film, &filmAttributes, status, filmReply.dataset),
                       status)
        && filmReply.dataset) {
        // The reply names the film box's image boxes in position order.
        printed = true;
        // Item i of the reply belongs to imageBoxes[i], which carries position i + 1. The first
        // failure ends the loop, and places beyond the last picture are left unset.
        for (std::size_t i = 0; printed && i < imageBoxes.size(); ++i) {
            OFString imageBoxUid;
            DcmItem* imageBoxReference = nullptr;
            if (filmReply.dataset
                    ->findAndGetSequenceItem(DCM_ReferencedImageBoxSequence, imageBoxReference,
                                             static_cast<signed long>(i))
                    .good()
                && imageBoxReference)
                imageBoxReference->findAndGetOFString(DCM_ReferencedSOPInstanceUID, imageBoxUid);
            PrintReply setReply;
            printed = !imageBoxUid.empty()
                && printSucceeded(m_printer->setRQ(UID_BasicGrayscaleImageBoxSOPClass, imageBoxUid.c_str(),
                                                   imageBoxes[i].get(), status, setReply.dataset),
                                  status);
        }
        PrintReply actionReply;
        // Action type 1 is Print. It is sent only when every image box was accepted, so a partly
        // filled film is not printed.
        printed = printed
            && printSucceeded(m_printer->actionRQ(UID_BasicFilmBoxSOPClass, film.c_str(), 1, nullptr, status,
                                                  actionReply.dataset),
                              status);
    }
    // The session goes whatever became of the film, so the printer keeps
    // nothing half made.
    Uint16 deleted = 0;
    // Has its own status variable, and its result is ignored: a failed deletion does not turn a
    // printed film into a failure.
    m_printer->deleteRQ(UID_BasicFilmSessionSOPClass, session.c_str(), deleted);
    return printed;
}
