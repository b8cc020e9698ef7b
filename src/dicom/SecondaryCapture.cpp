#include "dicom/SecondaryCapture.h"

#include "dicom/DicomObjectFile.h"
#include "dicom/DicomText.h"
#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"

#include <QImage>
#include <QString>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using dicomtext::ToDicom;

namespace fs = std::filesystem;

// Study IDs are SH: sixteen characters at most.
constexpr std::size_t kStudyIdLength = 16;

void captureText(DcmDataset& dataset, const DcmTagKey& tag, const std::wstring& value)
{
    dataset.putAndInsertString(tag, ToDicom(value).c_str());
}

std::string newUid()
{
    char uid[100];
    return dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT);
}

// The study and series a study's pictures belong to. Those its record lacks
// are made once and kept in it, so that every picture of the study, sent or
// exported, names the same ones; the lock keeps two pictures made at once
// from making two.
struct StudyIdentity {
    std::string study;
    std::string series;
};

StudyIdentity studyIdentity(CEntity& study, const fs::path& record)
{
    static std::mutex making;
    const std::lock_guard<std::mutex> lock(making);
    std::error_code error;
    const bool kept = fs::is_regular_file(record, error)
        && study.Load(platform::fromPath(record).c_str(), 0) != 0;
    StudyIdentity identity{ToDicom(study.GetValueString(L"InstanceID")),
                           ToDicom(study.GetValueString(L"SeriesInstanceID"))};
    if (!identity.study.empty() && !identity.series.empty())
        return identity;
    for (auto [uid, tag] : {std::pair{&identity.study, L"InstanceID"}, std::pair{&identity.series, L"SeriesInstanceID"}}) {
        if (!uid->empty())
            continue;
        *uid = newUid();
        study.SetValue(tag, CEntityValue(platform::fromUtf8(*uid)));
    }
    // Without a record of the study there is nothing to keep them in.
    if (kept && !study.Save())
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"The study's DICOM identity could not be kept in %s\n", platform::fromPath(record).c_str());
    return identity;
}

// The time of the study's earliest picture, for a study record without a
// time of its own; now when the folder holds no picture.
COleDateTime earliestPictureTime(const fs::path& studyFolder)
{
    std::optional<std::time_t> earliest;
    std::error_code error;
    for (fs::directory_iterator it(studyFolder, error), end; !error && it != end; it.increment(error)) {
        struct stat status {};
        if (!DicomObjectFile::IsPicture(platform::fromPath(it->path()))
            || ::stat(it->path().c_str(), &status) != 0)
            continue;
        if (!earliest || status.st_mtime < *earliest)
            earliest = status.st_mtime;
    }
    if (!earliest)
        return COleDateTime::GetCurrentTime();
    std::tm fields{};
    localtime_r(&*earliest, &fields);
    return COleDateTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                        fields.tm_sec);
}

// "Last^First^Middle", without the empty components at its end.
std::wstring personName(const CEntity& patient)
{
    std::wstring name = patient.GetValueString(L"LastName") + L"^" + patient.GetValueString(L"FirstName") + L"^"
        + patient.GetValueString(L"MiddleName");
    while (!name.empty() && name.back() == L'^')
        name.pop_back();
    return name;
}

// An age as the store records it ("033Y") is already an AS value; anything
// else is left out.
std::string patientAge(const CEntity& study)
{
    const std::wstring age = study.GetValueString(L"Age");
    if (age.size() != 4 || !std::all_of(age.begin(), age.begin() + 3, [](wchar_t c) { return c >= L'0' && c <= L'9'; })
        || std::wstring(L"DWMY").find(age[3]) == std::wstring::npos)
        return {};
    return ToDicom(age);
}

void captureRecords(DcmDataset& dataset, const fs::path& picture)
{
    const fs::path studyFolder = picture.parent_path();
    const fs::path patientFolder = studyFolder.parent_path();
    CEntity study;
    const StudyIdentity identity = studyIdentity(study, studyFolder / "study.xml");
    CEntity patient;
    patient.Load(platform::fromPath(patientFolder / "patient.xml").c_str(), 0);

    // A patient without an ID of its own (the unassigned one) is still one
    // patient: its folder names it.
    std::wstring patientId = patient.GetValueString(L"MasterID");
    if (patientId.empty())
        patientId = platform::fromPath(patientFolder.filename());
    captureText(dataset, DCM_PatientID, patientId);
    captureText(dataset, DCM_PatientName, personName(patient));
    dataset.putAndInsertString(DCM_PatientBirthDate, dicomtext::DicomDate(patient.GetValueDateTime(L"DOB")).c_str());
    dataset.putAndInsertString(DCM_PatientSex, dicomtext::PatientSex(patient).c_str());
    const std::string age = patientAge(study);
    if (!age.empty())
        dataset.putAndInsertString(DCM_PatientAge, age.c_str());

    dataset.putAndInsertString(DCM_StudyInstanceUID, identity.study.c_str());
    dataset.putAndInsertString(DCM_SeriesInstanceUID, identity.series.c_str());
    const COleDateTime time = study.GetValueDateTime(L"time");
    const COleDateTime studyTime = time.GetStatus() == COleDateTime::valid ? time : earliestPictureTime(studyFolder);
    dataset.putAndInsertString(DCM_StudyDate, dicomtext::DicomDate(studyTime).c_str());
    dataset.putAndInsertString(DCM_StudyTime, dicomtext::DicomTime(studyTime).c_str());
    // The store names a study's folder after its ID.
    std::wstring studyId = study.GetValueString(L"ID");
    if (studyId.empty())
        studyId = platform::fromPath(studyFolder.filename());
    captureText(dataset, DCM_StudyID, studyId.substr(0, kStudyIdLength));
    captureText(dataset, DCM_AccessionNumber, study.GetValueString(L"AccessionID"));
    captureText(dataset, DCM_Manufacturer, study.GetValueString(L"manufacturer"));
    captureText(dataset, DCM_ReferringPhysicianName, study.GetValueString(L"referring_physician"));
    // A picture of the screen has no orientation or laterality to name.
    dataset.putAndInsertString(DCM_Laterality, "");
    dataset.putAndInsertString(DCM_PatientOrientation, "");
}

} // namespace

std::unique_ptr<DcmDataset> SecondaryCapture::FromPicture(const std::wstring& picture)
{
    const fs::path path = platform::toPath(picture);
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
    dataset->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    dataset->putAndInsertString(DCM_SOPInstanceUID, newUid().c_str());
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
