#pragma once

#include "platform/DateTime.h"

#include <map>
#include <string>

class CEntity;

// The folder tree under the patient root: patient folders named from the
// MasterID, study folders named by the study ID.

// The path without its trailing "/" and "\\" (a lone separator stays).
std::wstring WithoutTrailingSeparators(std::wstring path);

// The MasterID as a folder name: each of < > : " / \ | ? * and each
// character of code 1 to 31 becomes "_", then "_" is trimmed at both ends.
std::wstring SanitizeFolderName(const std::wstring& masterId);
// The same function under the name the patient list code knows it by.
inline std::wstring MakeFolderName(const std::wstring& masterId)
{
    return SanitizeFolderName(masterId);
}

// Whether a folder name may name a patient folder: not empty, not "." or
// "..", and none of the root's own entries (the unassigned patient, the
// index, the lists and the store's working folders). A MasterID whose name
// fails this is never stored, and never yields a folder to write or delete.
bool IsPatientFolderName(const std::wstring& name);

// The patient root followed by the MasterID's folder name, plus "/" when
// asked; empty for a MasterID that names no patient folder.
std::wstring CreatePatientPath(const std::wstring& masterId, bool trailingSlash);

// "%02d-%02d-%02d-%s" of the time's month, day and year and the exam type
// made a folder name by SanitizeFolderName's rules (exam types come from
// worklists, the PACS and imports); an invalid time is taken as now.
std::wstring StudyID(const COleDateTime& time, const std::wstring& examType);

// Whether the exam type may name a study folder: its folder name is
// neither "." nor "..".
bool IsStudyExamTypeName(const std::wstring& examType);

// Whether the folder, once its links and ".." are resolved, is a direct
// sub-folder of the parent (neither needs to exist yet).
bool IsFolderJustBelow(const std::wstring& folder, const std::wstring& parent);

// "%s/%s%s" of the patient folder, the StudyID of the study's time and the
// exam type, and the suffix (none: empty). Empty for an exam type that names
// no study folder, or when the study folder would not lie directly in the
// patient folder: nothing may be saved then.
std::wstring CreateStudyPath(const std::wstring& patientFolder, const std::wstring& examType, const CEntity& study,
                             const wchar_t* suffix);

// Every sub-folder of the patient folder whose study.xml has a valid time,
// as time to folder path with "/", in ascending time (equal times all kept).
void GetStudies(const std::wstring& patientFolder, std::multimap<COleDateTime, std::wstring>& studies);
// The folder of the index-th study in ascending time, -1 the latest; empty
// out of range.
std::wstring GetStudyByIndex(const std::wstring& patientFolder, int index);

// How many components below the patient root the folder lies, after
// resolving ".." and links: 0 for the root itself, -1 outside it (or with
// no root). Callers remove or empty only what lies deep enough.
int FolderDepthBelowRoot(const std::wstring& folder);

// Deletes a file (never a folder) under its lock, which every loader and
// saver of the file shares, so no reader sees it half gone.
void DeleteFileUnderLock(const std::wstring& path);

// The host's undecorated calls among these.
extern "C" {
// True when the folder holds any entry whose name is not exactly "patient.xml".
bool PatientHasData(const std::wstring& folder);
// Deletes organ.xml in the folder when it exists.
void DeletePatientData(const std::wstring& folder);
// True when tracking counts a registered organ for the current patient.
bool HasPatientData();
// StudyID for the host, into out.
void StudyID(const COleDateTime& time, const std::wstring& examType, std::wstring& out);
}

// "%m/%d/%Y" of a valid date, "00:00" otherwise.
std::wstring FormatIndexDate(const COleDateTime& date);
