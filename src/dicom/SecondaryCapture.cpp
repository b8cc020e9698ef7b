#include "dicom/SecondaryCapture.h"

#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "dicom/DicomText.h"

#include <QImage>
#include <QString>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using dicomtext::ToDicom;

void captureText(DcmDataset& dataset, const DcmTagKey& tag, const std::wstring& value)
{
    dataset.putAndInsertString(tag, ToDicom(value).c_str());
}

std::string captureUid(const std::wstring& known)
{
    if (!known.empty())
        return ToDicom(known);
    char uid[100];
    return dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT);
}

void captureRecords(DcmDataset& dataset, const std::filesystem::path& picture)
{
    const std::filesystem::path studyFolder = picture.parent_path();
    CEntity study;
    study.Load(platform::fromPath(studyFolder / "study.xml").c_str(), 0);
    CEntity patient;
    patient.Load(platform::fromPath(studyFolder.parent_path() / "patient.xml").c_str(), 0);

    captureText(dataset, DCM_PatientID, patient.GetValueString(L"MasterID"));
    std::wstring name = patient.GetValueString(L"LastName") + L"^" + patient.GetValueString(L"FirstName");
    const std::wstring middle = patient.GetValueString(L"MiddleName");
    if (!middle.empty())
        name += L"^" + middle;
    captureText(dataset, DCM_PatientName, name == L"^" ? std::wstring() : name);
    dataset.putAndInsertString(DCM_PatientBirthDate, dicomtext::DicomDate(patient.GetValueDateTime(L"DOB")).c_str());
    dataset.putAndInsertString(DCM_PatientSex, "");

    dataset.putAndInsertString(DCM_StudyInstanceUID, captureUid(study.GetValueString(L"InstanceID")).c_str());
    dataset.putAndInsertString(DCM_SeriesInstanceUID, captureUid(study.GetValueString(L"SeriesInstanceID")).c_str());
    const COleDateTime time = study.GetValueDateTime(L"time");
    dataset.putAndInsertString(DCM_StudyDate, dicomtext::DicomDate(time).c_str());
    if (time.GetStatus() == COleDateTime::valid) {
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d%02d%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
        dataset.putAndInsertString(DCM_StudyTime, clock);
    }
    captureText(dataset, DCM_StudyID, study.GetValueString(L"ID"));
    captureText(dataset, DCM_AccessionNumber, study.GetValueString(L"AccessionID"));
    captureText(dataset, DCM_Manufacturer, study.GetValueString(L"manufacturer"));
    dataset.putAndInsertString(DCM_ReferringPhysicianName, "");
}

} // namespace

std::unique_ptr<DcmDataset> SecondaryCapture::FromPicture(const std::wstring& picture)
{
    const std::filesystem::path path = platform::toPath(picture);
    QImage image(QString::fromStdString(path.string()));
    if (image.isNull())
        return nullptr;
    image = image.convertToFormat(QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    // Rows and columns are 16-bit in DICOM.
    if (width > 0xFFFF || height > 0xFFFF)
        return nullptr;
    // Scan lines of a QImage are padded; DICOM pixel data is not.
    std::vector<Uint8> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uchar* line = image.constScanLine(y);
        std::copy(line, line + static_cast<std::size_t>(width) * 3,
                  pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width * 3));
    }
    if (pixels.size() % 2)
        pixels.push_back(0);

    auto dataset = std::make_unique<DcmDataset>();
    char uid[100];
    dataset->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    dataset->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    dataset->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    dataset->putAndInsertString(DCM_Modality, "US");
    dataset->putAndInsertString(DCM_ConversionType, "WSD");
    dataset->putAndInsertString(DCM_SeriesNumber, "1");
    dataset->putAndInsertString(DCM_InstanceNumber, "1");
    captureRecords(*dataset, path);
    dataset->putAndInsertUint16(DCM_SamplesPerPixel, 3);
    dataset->putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    dataset->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    dataset->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(height));
    dataset->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(width));
    dataset->putAndInsertUint16(DCM_BitsAllocated, 8);
    dataset->putAndInsertUint16(DCM_BitsStored, 8);
    dataset->putAndInsertUint16(DCM_HighBit, 7);
    dataset->putAndInsertUint16(DCM_PixelRepresentation, 0);
    dataset->putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    return dataset;
}
