#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Paths of the study store as the disc burner and the copy see them: a
// path's drive is the mount point that holds it (the drive table), the
// rest are the folders below it.
namespace studymedia {

struct DrivePath {
    std::wstring drive;  // the mount point, ending with '/'; "/" when no drive holds the path
    std::wstring rest;   // below it, without a leading separator
};

DrivePath splitDrive(const std::wstring& path);
// Split at either separator; empty components dropped.
std::vector<std::wstring> components(const std::wstring& path);
std::wstring lower(std::wstring text);
// The extension after the last "." of the file name, lower-cased; empty
// when there is none.
std::wstring extensionOf(const std::wstring& path);
// The file name without folder and extension.
std::wstring baseNameOf(const std::wstring& path);
bool endsWith(const std::wstring& text, const std::wstring& tail);
// The file's size; 0 when it cannot be read.
uint64_t fileBytes(const CString& path);
// Copies the file over any file at target.
bool copyOver(const CString& source, const CString& target);
// The PDF made from a report: beside it, its lower-cased name with
// ".rpt.xml" (or "rpt.xml") replaced by ".pdf".
CString reportPdf(const CString& report);
// The patient id in the patient record of the folder above the file's
// folder, made safe as a folder name: separators, ":" and ".." become "_".
CString patientIdOf(const CString& file);
// The folder with the patient folder, the one after the store's folders,
// and every other folder of that name, renamed; the store's folders are
// looked for in their own letter case first, then in any. Unchanged when
// the store is not in it.
std::wstring renamePatientFolder(const std::wstring& folder, const std::wstring& store, const std::wstring& name);
// "%d-%m-%Y_%H-%M-%S".
std::wstring privacyName(const std::tm& time);

} // namespace studymedia
