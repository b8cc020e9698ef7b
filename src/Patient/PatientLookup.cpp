#include "Patient/Patient.h"

#include "Patient/CPatientLUT.h"
#include "Patient/PatientFolders.h"
#include "commonui/utilsOrvena.h"
#include "foundation/osUtils.h"
#include "platform/FileName.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path withoutTrailingSeparator(const fs::path& path)
{
    const fs::path normal = path.lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

// Only a folder directly under the root that names a patient is ever
// removed as a patient's folder.
bool isPatientFolder(const std::wstring& folder)
{
    const fs::path root = withoutTrailingSeparator(platform::toPath(Patient::GetPatientPath()));
    const fs::path path = withoutTrailingSeparator(platform::toPath(folder));
    return path.parent_path() == root && IsPatientFolderName(platform::fromPath(path.filename()));
}

} // namespace

bool Patient::GetPatient(const std::wstring& pid, CEntity& patient)
{
    const std::shared_ptr<CPatientLUT> table = CPatientLUT::getInstance();
    if (!table || !table->IsValid())
        return false;
    CEntity query(L"query");
    query.SetValue(L"pid", CEntityValue(pid));
    table->Query(query);
    while (table->IsProcessing())
        osUtils::sleep(10);
    if (table->GetCount() != 1 || table->GetValue(0, std::wstring(L"pid")).text() != pid)
        return false;
    CEntity study;
    table->FillRecords(0, patient, study, 0);
    return true;
}

int Patient::DeletePatients(const std::set<std::wstring>& paths)
{
    int result = 1;
    const std::shared_ptr<CPatientLUT> table = CPatientLUT::getInstance();
    for (const std::wstring& path : paths) {
        const std::wstring file = path.find(L"patient.xml") == std::wstring::npos ? path + L"/patient.xml" : path;
        const CEntity record(file.c_str(), 0);
        std::wstring folder = file;
        folder.erase(folder.find(L"patient.xml"));
        while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\'))
            folder.pop_back();
        if (path.find(L".~default") != std::wstring::npos) {
            DeletePatientData(folder);
            continue;
        }
        std::wstring masterId = record.GetValueString(L"MasterID", L"");
        if (masterId.empty() && folder.starts_with(GetPatientPath()))
            masterId = folder.substr(GetPatientPath().size());
        if (!masterId.empty() && table && !table->SQL(IndexStatement{L"DELETE FROM Patient_Index WHERE pid = ?", {masterId}}))
            result = 0;
        if (isPatientFolder(folder))
            utilsOrvena::RemoveDirectoryW(folder.c_str(), 1);
    }
    if (table && !table->GetSource().empty()) {
        table->Open(table->GetSource(), CPatientLUT::kAsyncOptions);
        table->NotifyConsumers(-1);
    }
    return result;
}
