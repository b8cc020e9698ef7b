#include "dicom/DicomObjectFile.h"

#include "dicom/DicomTempFolder.h"
#include "dicom/SecondaryCapture.h"
#include "platform/FileName.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

std::unique_ptr<DcmDataset> ultrasoundImageOf(const std::wstring& picture)
{
    std::unique_ptr<DcmDataset> image = SecondaryCapture::FromPicture(picture);
    if (!image)
        return nullptr;
    image->putAndInsertString(DCM_SOPClassUID, UID_UltrasoundImageStorage);
    image->findAndDeleteElement(DCM_ConversionType);
    // Whether the screen held an original image is not known.
    image->putAndInsertString(DCM_ImageType, "");
    return image;
}

} // namespace

bool DicomObjectFile::IsDicomFile(const std::wstring& path)
{
    const std::filesystem::path file = platform::toPath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    // The toolkit would read any other file as a bare data set.
    char magic[132] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(magic, sizeof magic) && std::string(magic + 128, 4) == "DICM";
}

bool DicomObjectFile::IsPicture(const std::wstring& path)
{
    std::wstring extension = platform::fromPath(platform::toPath(path).extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension == L".jpg" || extension == L".jpeg" || extension == L".bmp" || extension == L".png"
        || extension == L".tif" || extension == L".tiff";
}

void DicomObjectFile::RegisterDecoders()
{
    // Registered once, and taken back when the program ends.
    struct Decoders {
        Decoders()
        {
            DJDecoderRegistration::registerCodecs();
            DJLSDecoderRegistration::registerCodecs();
            DcmRLEDecoderRegistration::registerCodecs();
        }
        ~Decoders()
        {
            DcmRLEDecoderRegistration::cleanup();
            DJLSDecoderRegistration::cleanup();
            DJDecoderRegistration::cleanup();
        }
    };
    static const Decoders decoders;
}

std::unique_ptr<DcmFileFormat> DicomObjectFile::Load(const std::wstring& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(platform::toPath(path), error))
        return nullptr;
    if (IsDicomFile(path)) {
        // Written out again uncompressed.
        RegisterDecoders();
        auto dicom = std::make_unique<DcmFileFormat>();
        if (dicom->loadFile(platform::toPath(path).string().c_str()).good())
            return dicom;
        return nullptr;
    }
    std::unique_ptr<DcmDataset> image = ultrasoundImageOf(path);
    if (!image)
        return nullptr;
    return std::make_unique<DcmFileFormat>(image.get());
}

std::wstring DicomObjectFile::WriteUltrasoundImage(const std::wstring& picture)
{
    const std::wstring folder = DicomTempFolder::Objects();
    if (folder.empty())
        return {};
    std::unique_ptr<DcmDataset> image = ultrasoundImageOf(picture);
    if (!image)
        return {};
    OFString instance;
    image->findAndGetOFString(DCM_SOPInstanceUID, instance);
    // Instance UIDs are digits and dots: a safe and unique file name.
    const std::filesystem::path file = platform::toPath(folder) / (std::string(instance.c_str()) + ".dcm");
    DcmFileFormat object(image.get());
    if (object.saveFile(file.string().c_str(), EXS_LittleEndianExplicit).bad()) {
        std::error_code error;
        std::filesystem::remove(file, error);
        return {};
    }
    return platform::fromPath(file);
}
