/*
 * Names shell items and finds the drive that a path lies on.
 */
#include "widgets/ShellPlaces.h"

#include "platform/ShellAllocator.h"
#include "platform/ShellNamespace.h"

std::wstring shellDisplayName(LPCITEMIDLIST item)
{
    STRRET name{};
    if (!platform::ShellNamespace::displayNameOf(item, name) || name.uType != STRRET_WSTR || !name.pOleStr)
        return {};
    // The text is copied before the shell's buffer is freed, which is this function's duty.
    std::wstring text(name.pOleStr);
    platform::ShellAllocator::Free(name.pOleStr);
    return text;
}

bool driveHolding(const std::vector<platform::Drive>& drives, const std::wstring& path, platform::Drive& holder)
{
    if (path.empty())
        return false;
    // With the slash added, "/media/usb" also matches a root "/media/usb/". The holder is left
    // unchanged when no root matches.
    const std::wstring folder = path.back() == L'/' ? path : path + L'/';
    bool found = false;
    for (const platform::Drive& drive : drives)
        if (folder.compare(0, drive.root.size(), drive.root) == 0 && (!found || drive.root.size() > holder.root.size())) {
            holder = drive;
            found = true;
        }
    return found;
}
