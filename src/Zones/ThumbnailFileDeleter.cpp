/*
 * Deletes a study file and its companions. Delete first decides from the path text alone whether
 * the file lies directly in the study folder, then hands each candidate to removeEntry, which
 * checks its kind on disk. Failed removals are not reported one by one and do not stop the later
 * ones.
 */
#include "Zones/ThumbnailFileDeleter.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isDataFolderExtension(std::wstring extension)
{
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
    return extension == L".raw" || extension == L".vol";
}

// Removes a regular file, or a folder when folders are asked for; never a
// link or anything else.
void removeEntry(const fs::path& entry, bool folder)
{
    std::error_code error;
    // symlink_status describes the link itself; status would follow it, and a link to a file would
    // then pass as a regular file.
    const fs::file_status status = fs::symlink_status(entry, error);
    if (error)
        return;
    if (fs::is_regular_file(status))
        fs::remove(entry, error);
    else if (folder && fs::is_directory(status))
        fs::remove_all(entry, error);
}

} // namespace

bool ThumbnailFileDeleter::Delete(const fs::path& studyFolder, const fs::path& file)
{
    // Normalising resolves ".." before the parents are compared: study/../other/a.raw becomes
    // other/a.raw and is refused.
    const fs::path folder = studyFolder.lexically_normal();
    const fs::path target = file.lexically_normal();
    std::error_code error;
    // Only a name right in the study folder; "." and ".." name no file.
    if (studyFolder.empty() || !target.has_filename() || target.filename() == L"." || target.filename() == L".." ||
        (target.parent_path() / L"") != (folder / L"").lexically_normal())
        return false;
    removeEntry(target, false);
    removeEntry(fs::path(target.native() + ".xml"), false);
    // For scan.raw the base is scan, so the folder scan and scan.dcm go too; for a.b.vol it is
    // a.b, as only the last extension is cut.
    fs::path base = target;
    base.replace_extension();
    if (isDataFolderExtension(target.extension().wstring()))
        removeEntry(base, true);
    removeEntry(fs::path(base.native() + ".dcm"), false);
    return !fs::exists(fs::symlink_status(target, error));
}
