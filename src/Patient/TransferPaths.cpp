/*
 * Helps exam transfer with paths, folder copies and drives, and with waiting for an index fetch.
 * IsPathBelow confines a path by comparing resolved forms, not texts. The drive functions supply
 * the type of a path's drive and the look of a drive's combo entry, which InsertComboEntry can
 * place.
 */
#include "Patient/TransferPaths.h"

#include "Patient/CPatientLUT.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CComboBoxEx.h"
#include "platform/gui/ShellIcons.h"
#include "widgets/CShellPidl.h"
#include "platform/DriveTable.h"
#include "platform/FileName.h"
#include "platform/ShellFileOperation.h"
#include "widgets/ShellPlaces.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

bool IsPathBelow(const std::wstring& path, const std::wstring& root)
{
    if (path.empty() || root.empty())
        return false;
    // Resolving works for a path that does not exist yet, since weakly_canonical needs no existing
    // tail. When either path cannot be resolved, the answer is false.
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::weakly_canonical(platform::toPath(root), error).lexically_normal();
    if (error)
        return false;
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(platform::toPath(path), error).lexically_normal();
    if (error)
        return false;
    // The comparison goes by whole components: from /data/exams, /data/exams2 is "../exams2" and
    // so not below. The root itself gives ".", which leaves below false, and paths without a
    // common root give an empty result.
    const std::filesystem::path relative = target.lexically_relative(base);
    bool below = false;
    for (const std::filesystem::path& part : relative) {
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            below = true;
    }
    return below;
}

bool CopyFolderContents(const std::wstring& source, const std::wstring& target)
{
    std::error_code error;
    const std::filesystem::path from = platform::toPath(source);
    if (!std::filesystem::is_directory(from, error))
        return false;
    // The result is judged by the folder test that follows, so a target that already exists is
    // accepted.
    std::filesystem::create_directories(platform::toPath(target), error);
    if (!std::filesystem::is_directory(platform::toPath(target), error))
        return false;
    bool copied = true;
    constexpr unsigned short kCopyFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI |
                                          FOF_NOCOPYSECURITYATTRIBS | FOF_SILENT;
    // A failed entry is noted and the rest are still copied; an error in reading the folder ends
    // the loop and also gives false. An empty source folder counts as copied.
    for (std::filesystem::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const std::wstring entry = platform::fromPath(it->path());
        // Into an existing folder the shell puts each entry under its own name.
        if (!utilsOrvena::SHFileOperationW(FO_COPY, entry.c_str(), target.c_str(), 1, kCopyFlags, nullptr, nullptr,
                                           nullptr))
            copied = false;
    }
    return copied && !error;
}

unsigned DriveTypeOfPath(const std::wstring& path)
{
    std::wstring native = path;
    // Brings the path to one form with a closing slash: E:\scans becomes E:/scans/.
    for (wchar_t& ch : native)
        if (ch == L'\\')
            ch = L'/';
    if (native.empty() || native.back() != L'/')
        native += L'/';
    platform::Drive holder;
    return driveHolding(platform::DriveTable::drives(), native, holder) ? holder.type : unsigned{DRIVE_UNKNOWN};
}

void WaitForIndexFetch(const CPatientLUT& table)
{
    // This blocks the calling thread without a time limit and handles no window messages
    // meanwhile.
    while (table.IsProcessing())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int InsertComboEntry(CComboBoxEx& box, int index, const std::wstring& text, int image, std::intptr_t data)
{
    COMBOBOXEXITEMW item;
    // The mask names the fields filled below; a field without its bit would be ignored.
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    item.iItem = index;
    item.pszText = text.c_str();
    item.iImage = image;
    item.iSelectedImage = image;
    item.lParam = data;
    return box.InsertItem(&item);
}

DriveEntryLook DriveEntryOf(const platform::Drive& drive)
{
    const std::wstring letter{drive.letter, L':'};
    const CShellPidl item(letter.c_str(), nullptr);
    // The icon is an index into the system image list, so the box that shows it must use that
    // list.
    return {shellDisplayName(item), item.GetIconIndex(SHGFI_SMALLICON | SHGFI_SYSICONINDEX)};
}
