#pragma once

#include "platform/CString.h"
#include "utility/FileSize.h"

#include <functional>
#include <set>

// The files an export carries: whole patients, whole studies and single
// files, each set ordered by ordinal (case-sensitive) comparison. Presence
// checks ignore letter case; removals match the text exactly. The queue
// also makes the working copies of an export (conversion to another picture
// format, blanking of the patient regions) and deletes them afterwards.
//
// No lock of its own: filled on the GUI thread, read by the export thread
// while the GUI thread leaves it alone.
class CFileQueue {
public:
    // Writes the DICOM file of an export: (source path, target ".dcm" path,
    // privacy, working copy path); the answer is not used.
    using DicomStoreCallback = std::function<bool(const wchar_t*, const wchar_t*, bool, const wchar_t*)>;

    CFileQueue() = default;
    CFileQueue(const CFileQueue&) = default;
    CFileQueue& operator=(const CFileQueue&) = default;
    virtual ~CFileQueue() = default;

    // Folder arguments may end in a separator or not. An empty mask means
    // every file; it applies to the top folder only.
    void AddFilesToQueue(const CString& folder, bool recursive, const CString& mask);
    // False, and nothing changes, when the patient (or study) is queued
    // already, in any letter case.
    bool AddPatientToQueue(const CString& folder);
    // Also queues the "organ*.xml" files of the patient folder above.
    bool AddStudyToQueue(const CString& folder);
    // 1 when added, 0 when the file is queued already in any letter case.
    int AddToQueue(const CString& path);
    // The file's position in the queue (letter case ignored), or -1.
    int FileExists(const CString& path) const;
    // The number of entries removed: 0 or 1.
    int RemoveFromQueue(const CString& path);
    // Every file under the folder on disk, sub-folders included.
    void RemoveFilesFromQueue(const CString& folder);
    void RemovePatientFromQueue(const CString& folder);
    void RemoveStudyFromQueue(const CString& folder);
    // Empties the study, patient and file sets; the working copies stay.
    void ClearQueue();

    int GetSize() const;
    // Empty for an index outside 0 to GetSize() - 1.
    CString GetAt(int index) const;
    std::set<CString> GetFilesName() const { return m_files; }
    std::set<CString> GetPatientsName() const { return m_patients; }
    std::set<CString> GetStudiesName() const { return m_studies; }
    kvz::FileSize GetTotalFileSize() const;
    kvz::FileSize GetTotalConvertedFileSize() const;

    // Makes the working copy of source in destFolder that an export with
    // this conversion code (0 none, 1 JPEG, 2 bitmap, 3 GIF, 4 DICOM) and
    // privacy needs, and answers its path; empty when none is needed.
    // failed, when given, tells a copy that could not be made as it must be
    // (copy, blanking or conversion failed) from one that was not needed: a
    // file whose blanking failed leaves no copy behind and must not be
    // exported; one whose conversion failed keeps its copy under the path
    // answered.
    CString ConvertImage(const CString& source, const CString& destFolder, int code, int privacy,
                         bool* failed = nullptr);
    // Deletes every working copy from disk and forgets them.
    void RemoveConvertedFiles();

    // Diagnostic walks kept for callers; they print nothing.
    void PrintFiles() const {}
    void PrintPatients() const {}
    void PrintStudies() const {}

    static void SetDicomStoreCallback(DicomStoreCallback callback);

private:
    // What a blanking did with the working copy.
    enum class Blanking { NothingToBlank, Blanked, Failed };

    static int ConversionNeeded(int code, const CString& extension);
    // Blanks the regions that source's description file lists; on success
    // workingCopy names the blanked file, and the plain copy is left to the
    // caller.
    Blanking PrivatizeImage(CString source, CString& workingCopy);
    // Converts the working copy to the code's format; false when that fails
    // (the copy then stays as it is).
    bool ConvertCopy(CString& workingCopy, int code);
    static DicomStoreCallback DcmStoreCallback();

    std::set<CString> m_studies;
    std::set<CString> m_patients;
    std::set<CString> m_files;
    std::set<CString> m_converted;
};
