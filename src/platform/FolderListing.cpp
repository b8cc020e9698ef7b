/*
 * Lists a folder by reading its names, filtering them by mask and asking findData for the
 * attributes of those that match. The mask is tested first, which spares a statx call for names
 * that are not wanted. A folder or an entry that cannot be read shortens the result and raises no
 * error.
 */
#include "platform/FolderListing.h"

#include "platform/FindData.h"
#include "platform/PathString.h"
#include "platform/Utf8.h"

#include <dirent.h>

#include <cwctype>
#include <memory>

namespace {

bool sameLetter(wchar_t a, wchar_t b)
{
    // Case is folded one character at a time, following the current C locale.
    return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
}

// Greedy wildcard match with one point to come back to: the last '*'.
bool wildcardMatch(std::wstring_view name, std::wstring_view mask)
{
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::wstring_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        // The mask's '*' is kept out of the letter comparison, or a '*' in the name would use it
        // up as a plain character.
        if (m < mask.size() && (mask[m] == L'?' || (mask[m] != L'*' && sameLetter(mask[m], name[n])))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == L'*') {
            // The star first stands for nothing; its place is noted for a later retry.
            starMask = m++;
            starName = n;
        } else if (starMask != std::wstring_view::npos) {
            // On a mismatch the last star swallows one more character and the mask resumes just
            // after it. With "aab" and "*ab", 'b' fails on the second 'a', so the match restarts
            // there and succeeds.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty rest of the name.
    while (m < mask.size() && mask[m] == L'*')
        ++m;
    return m == mask.size();
}

} // namespace

namespace platform {

bool FolderEntry::isDirectory() const
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FolderEntry::isTemporary() const
{
    return (attributes & FILE_ATTRIBUTE_TEMPORARY) != 0;
}

bool matchesFileMask(std::wstring_view name, std::wstring_view mask)
{
    // The matcher alone would demand a dot for "*.*" and so miss a name such as "README".
    if (mask == L"*" || mask == L"*.*")
        return true;
    return wildcardMatch(name, mask);
}

std::vector<FolderEntry> listFolder(const std::wstring& folder, std::wstring_view mask)
{
    std::vector<FolderEntry> entries;
    std::wstring base = toNativeSeparators(folder);
    // This also guards base.back() below, which needs a non-empty text.
    if (base.empty())
        return entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(toUtf8(base).c_str()), &::closedir);
    if (!dir)
        return entries;
    if (base.back() != kPathSeparator)
        base += kPathSeparator;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::wstring name = fromUtf8(entry->d_name);
        if (name == L"." || name == L".." || !matchesFileMask(name, mask))
            continue;
        WIN32_FIND_DATAW data{};
        // Fails for an entry removed since readdir returned it, or for a name whose bytes the wide
        // conversion altered.
        if (!findData(base + name, data))
            continue;
        entries.push_back({name, data.dwFileAttributes});
    }
    return entries;
}

} // namespace platform
