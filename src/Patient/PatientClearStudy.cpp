/*
 * Deletes the current study's items from disk in two passes, first listing them and then removing
 * each with its side record; without a valid current study nothing happens.
 */
#include "Patient/PatientClearStudy.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "platform/FileName.h"

#include <filesystem>
#include <system_error>
#include <vector>


extern "C" void ClearPatientStudy()
{
    CPatientVariableCollection* collection = Patient::GetCollection();
    if (!collection || !collection->CurrentStudy().IsValid())
        return;
    const std::filesystem::path folder = platform::toPath(collection->GetStudyFolder());
    // Only a folder strictly inside the patient root is ever emptied.
    if (folder.empty() || FolderDepthBelowRoot(platform::fromPath(folder)) < 1)
        return;
    // Listed first, because deleting while a directory_iterator runs leaves it unspecified whether
    // removed entries still turn up.
    std::vector<std::filesystem::path> items;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        // Any name containing ".xml" is passed over, so scan.dcm takes scan.dcm.xml with it, while
        // study.xml stays.
        if (platform::fromPath(it->path().filename()).find(L".xml") == std::wstring::npos)
            items.push_back(it->path());
    }
    for (const std::filesystem::path& item : items) {
        DeleteFileUnderLock(platform::fromPath(item));
        DeleteFileUnderLock(platform::fromPath(item.parent_path() / (item.filename().string() + ".xml")));
    }
}
