#pragma once

#include <cstdint>
#include <string>

// Path helpers of the exam import and export and the index upkeep: paths
// that come from a medium's index or folder names are confined to the
// folder they must stay in before anything is read, copied or written.

// Whether path lies strictly below root, after resolving "." and "..",
// links and doubled separators; false for root itself and for empty texts.
bool IsPathBelow(const std::wstring& path, const std::wstring& root);

// Copies every entry of the source folder into the target folder, which is
// made when missing, as the shell copies "source\*"; false when the source
// is no folder or any entry failed. Existing files are replaced.
bool CopyFolderContents(const std::wstring& source, const std::wstring& target);

// The drive type (DRIVE_*) of the drive that holds the path: the mount it
// lies on; DRIVE_UNKNOWN when no drive holds it.
unsigned DriveTypeOfPath(const std::wstring& path);

// A drive type other than unknown (0) and no root folder (1).
inline bool IsUsableDriveType(unsigned type)
{
    return type > 1;
}

class CComboBoxEx;
class CPatientLUT;
namespace platform {
struct Drive;
}

// Waits while the table's statement is still fetching, polling every 10 ms.
void WaitForIndexFetch(const CPatientLUT& table);

// Puts an item with text, image and data at index of the extended combo
// box; its index, or -1.
int InsertComboEntry(CComboBoxEx& box, int index, const std::wstring& text, int image, std::intptr_t data);

// The shell's display name and small icon of a drive, for a combo entry.
struct DriveEntryLook {
    std::wstring text;
    int image = 0;
};
DriveEntryLook DriveEntryOf(const platform::Drive& drive);
