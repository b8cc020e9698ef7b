#include "dicom/CDicomDir.h"

#include "dicom/DicomPeer.h"
#include "dicom/DicomObjectFile.h"
#include "dicom/DicomTempFolder.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "platform/gui/CProgressCtrl.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace dicomdirset {

// The folder of the last file set: removed when the next set starts, and
// at the end of the program, once it has been burnt or moved.
class LastSetFolder {
public:
    ~LastSetFolder() { remove(); }
    void remove()
    {
        if (m_folder.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(platform::toPath(m_folder), error);
        m_folder.clear();
    }
    void keep(const std::wstring& folder) { m_folder = folder; }

private:
    std::wstring m_folder;
};

LastSetFolder lastSetFolder;

DicomDirInterface::E_ApplicationProfile mediaProfile(E_DicomDirAppProfile profile)
{
    switch (profile) {
    case EDDAP_GeneralPurposeDVD:
        return DicomDirInterface::AP_GeneralPurposeDVDJPEG;
    case EDDAP_USBFlash:
        return DicomDirInterface::AP_USBandFlashJPEG;
    case EDDAP_UltrasoundSingleFrame:
        return DicomDirInterface::AP_UltrasoundIDSF;
    case EDDAP_GeneralPurpose:
    default:
        return DicomDirInterface::AP_GeneralPurpose;
    }
}

} // namespace dicomdirset

CDicomDir::CDicomDir(E_DicomDirAppProfile profile, std::wstring folder)
    : m_folder(std::move(folder)), m_dicomDir(std::make_unique<DicomDirInterface>())
{
    // The set is ours: fill the type 1 and 2 keys of the records that an
    // exported picture does not carry.
    DicomPeer::QuietToolkitLog();
    m_dicomDir->enableInventMode(OFTrue);
    m_dicomDir->enableInventPatientIDMode(OFTrue);
    const std::string dicomDir = (platform::toPath(m_folder) / "DICOMDIR").string();
    m_created = m_dicomDir->createNewDicomDir(dicomdirset::mediaProfile(profile), dicomDir.c_str(), "KVZ").good();
}

CDicomDir::~CDicomDir() = default;

std::unique_ptr<CDicomDir> CDicomDir::m_instance;

CDicomDir* CDicomDir::GetInstance(E_DicomDirAppProfile profile, const CString& target)
{
    if (profile < EDDAP_GeneralPurpose || profile > EDDAP_UltrasoundSingleFrame || target.IsEmpty())
        return nullptr;
    m_instance.reset();
    dicomdirset::lastSetFolder.remove();
    const std::wstring parent = DicomTempFolder::Make("kvzdicomdir");
    if (parent.empty())
        return nullptr;
    dicomdirset::lastSetFolder.keep(parent);
    // The set's folder is what the media receive: a plain name of the
    // media file system's kind.
    const std::filesystem::path folder = platform::toPath(parent) / "DICOM";
    std::error_code error;
    if (!std::filesystem::create_directory(folder, error))
        return nullptr;
    std::unique_ptr<CDicomDir> writer(new CDicomDir(profile, platform::fromPath(folder)));
    if (!writer->m_created)
        return nullptr;
    m_instance = std::move(writer);
    return m_instance.get();
}

void CDicomDir::DestroyInstance()
{
    m_instance.reset();
}

int CDicomDir::AppendToDicomDir(const CString& path)
{
    std::unique_ptr<DcmFileFormat> object = DicomObjectFile::Load(path.str());
    if (!object)
        return 0;
    // Media file names: upper-case, at most eight characters a component.
    char name[16];
    std::snprintf(name, sizeof name, "IM%06d", m_files + 1);
    const std::filesystem::path folder = platform::toPath(m_folder);
    std::error_code error;
    std::filesystem::create_directories(folder / "IMAGES", error);
    const std::string relative = std::string("IMAGES/") + name;
    const std::filesystem::path file = folder / relative;
    // The set holds its objects uncompressed, as every profile allows.
    if (object->getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()
        || object->saveFile(file.string().c_str(), EXS_LittleEndianExplicit).bad()) {
        std::filesystem::remove(file, error);
        return 0;
    }
    if (m_dicomDir->addDicomFile(relative.c_str(), folder.string().c_str()).bad()) {
        std::filesystem::remove(file, error);
        return 0;
    }
    ++m_files;
    return 1;
}

CString CDicomDir::WriteDicomDir(CProgressCtrl* progress)
{
    if (progress) {
        progress->SetRange32(0, 2);
        progress->SetStep(1);
        progress->StepIt();
    }
    const bool written = m_created && m_dicomDir->writeDicomDir().good();
    if (progress)
        progress->StepIt();
    if (!written)
        return CString();
    return CString(platform::fromPath(platform::toPath(m_folder) / "DICOMDIR").c_str());
}
