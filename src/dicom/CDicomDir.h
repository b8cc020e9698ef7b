#pragma once

#include "platform/CString.h"

#include <memory>
#include <string>

class CProgressCtrl;
class DicomDirInterface;

// The DICOMDIR application profiles the export offers.
enum E_DicomDirAppProfile : int {
    EDDAP_GeneralPurpose = 0,
    EDDAP_GeneralPurposeDVD = 1,
    EDDAP_USBFlash = 2,
    EDDAP_UltrasoundSingleFrame = 3,
};

// The writer of one DICOMDIR file set: the offered files are encoded as
// DICOM files (pictures as ultrasound images) into a private temporary
// folder with the names the media profiles allow, and the DICOMDIR is
// written over them. One writer at a time, on the GUI thread; the folder
// outlives the writer (it is burnt or moved) and is removed when the next
// writer starts or the program ends.
class CDicomDir {
public:
    // Null for an unknown profile, an empty target or a folder that cannot
    // be made.
    static CDicomDir* GetInstance(E_DicomDirAppProfile profile, const CString& target);
    static void DestroyInstance();

    // 1 when the file joined the set; 0 when it is no DICOM file or
    // picture, or the profile refuses it.
    int AppendToDicomDir(const CString& path);
    // Writes the DICOMDIR; its path, empty when it could not be written.
    CString WriteDicomDir(CProgressCtrl* progress);
    // The folder holding the file set.
    CString GetDcmDirPath() const { return CString(m_folder.c_str()); }

    ~CDicomDir();
    CDicomDir(const CDicomDir&) = delete;
    CDicomDir& operator=(const CDicomDir&) = delete;

private:
    CDicomDir(E_DicomDirAppProfile profile, std::wstring folder);

    std::wstring m_folder;
    std::unique_ptr<DicomDirInterface> m_dicomDir;
    bool m_created = false;
    int m_files = 0;

    static std::unique_ptr<CDicomDir> m_instance;
};
