#include "Patient/PatientClearStudy.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/FileName.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

void patientClearRemove(const std::filesystem::path& file)
{
    // Under the file's lock, so that no reader sees it half gone.
    CriticalSectionLock lock(*CSyncedFileAdmin::GetAccess(platform::fromPath(file)));
    std::error_code error;
    std::filesystem::remove(file, error);
}

// Only a folder strictly inside the patient root is ever emptied.
bool patientClearInsideRoot(const std::filesystem::path& folder)
{
    std::error_code error;
    std::wstring root =
        platform::fromPath(std::filesystem::weakly_canonical(platform::toPath(Patient::GetPatientPath()), error));
    const std::wstring target = platform::fromPath(std::filesystem::weakly_canonical(folder, error));
    while (!root.empty() && root.back() == L'/')
        root.pop_back();
    if (error || root.empty())
        return false;
    return target.size() > root.size() + 1 && target.compare(0, root.size() + 1, root + L"/") == 0;
}

} // namespace

extern "C" void ClearPatientStudy()
{
    CPatientVariableCollection* collection = Patient::GetCollection();
    if (!collection || !collection->GetStudy().IsValid())
        return;
    const std::filesystem::path folder = platform::toPath(collection->GetStudyPath());
    if (folder.empty() || !patientClearInsideRoot(folder))
        return;
    std::vector<std::filesystem::path> items;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        if (platform::fromPath(it->path().filename()).find(L".xml") == std::wstring::npos)
            items.push_back(it->path());
    }
    for (const std::filesystem::path& item : items) {
        patientClearRemove(item);
        patientClearRemove(item.parent_path() / (item.filename().string() + ".xml"));
    }
}
