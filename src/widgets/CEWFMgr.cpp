#include "widgets/CEWFMgr.h"

#include "sysutil/kvzLogger.h"

namespace {

constexpr const char* kEwfLogSource = "src/widgets/EWFMgr";
constexpr const char* kEwfLogFunction = "CEWFMgr::GetProtectedVolumes";

kvzLogger::kvzLogHelper ewfLog(int line) {
    return kvzLogger::kvzLogHelper(kEwfLogSource, kEwfLogFunction, line, kvzLogger::LOG_INFO, 0);
}

} // namespace

CEWFMgr::CEWFMgr() : m_filter(platform::GetWriteFilter()) {}

CEWFMgr::~CEWFMgr() { Clear(); }

void CEWFMgr::Clear() {
    for (platform::EwfHandle handle : m_volumes)
        m_filter->Close(handle);
    m_volumes.clear();
}

int CEWFMgr::Init() { return GetProtectedVolumes() == 0 ? 1 : 0; }

unsigned CEWFMgr::GetProtectedVolumes() {
    std::vector<platform::EwfVolumeName> names;
    if (!m_filter->GetProtectedVolumeList(names)) {
        const unsigned error = m_filter->LastError();
        ewfLog(48)(L"EwfMgrGetProtectedVolumeList failed LE = %u\n", error);
        return error;
    }
    for (const platform::EwfVolumeName& name : names) {
        ewfLog(82)(L"Protected volume %c: = %s\n", name.DriveLetter, name.Name.c_str());
        const platform::EwfHandle handle = m_filter->OpenProtected(name.Name);
        if (handle == 0) {
            const unsigned error = m_filter->LastError();
            ewfLog(92)(L"EwfMgrOpenProtected failed LE = %u\n", error);
            return error;
        }
        std::unique_ptr<platform::EWF_VOLUME_CONFIG> config = m_filter->GetProtectedVolumeConfig(handle);
        if (!config) {
            const unsigned error = m_filter->LastError();
            m_filter->Close(handle);
            ewfLog(109)(L"EwfMgrGetProtectedVolumeConfig failed LE = %u\n", error);
            return error;
        }
        ewfLog(119)(L"%s\n", config->VolumeDesc.DeviceName.c_str());
        m_volumes.push_back(handle);
    }
    return 0;
}

int CEWFMgr::GetVolumeCount() { return static_cast<int>(m_volumes.size()); }

platform::EwfHandle CEWFMgr::GetVolumeHandle(int index) {
    if (index < 0 || index >= GetVolumeCount())
        return 0;
    return m_volumes[index];
}

std::unique_ptr<platform::EWF_VOLUME_CONFIG> CEWFMgr::GetVolumeConfig(int index) {
    const platform::EwfHandle handle = GetVolumeHandle(index);
    if (handle == 0)
        return nullptr;
    return m_filter->GetProtectedVolumeConfig(handle);
}

CString CEWFMgr::GetVolumeName(int index) {
    std::unique_ptr<platform::EWF_VOLUME_CONFIG> config = GetVolumeConfig(index);
    if (!config)
        return CString();
    return CString(config->VolumeDesc.DeviceName.c_str());
}

std::unique_ptr<platform::EWF_OVERLAY_STORE_CONFIG> CEWFMgr::GetStoreOverlay() {
    const platform::EwfHandle store = m_filter->OpenOverlayStore(0);
    if (store == 0)
        return nullptr;
    std::unique_ptr<platform::EWF_OVERLAY_STORE_CONFIG> config = m_filter->GetOverlayStoreConfig(store);
    m_filter->Close(store);
    return config;
}

double CEWFMgr::GetFreeSpacePercent() {
    std::unique_ptr<platform::EWF_OVERLAY_STORE_CONFIG> config = GetStoreOverlay();
    if (!config || config->NumSegments == 0)
        return -1.0;
    return static_cast<double>(config->FreeSegments) / static_cast<double>(config->NumSegments) * 100.0;
}

int CEWFMgr::Enable(platform::EwfHandle volume) { return volume != 0 && m_filter->Enable(volume) ? 1 : 0; }

int CEWFMgr::Disable(platform::EwfHandle volume) { return volume != 0 && m_filter->Disable(volume, false) ? 1 : 0; }

int CEWFMgr::Restore(platform::EwfHandle volume) { return volume != 0 && m_filter->Restore(volume) ? 1 : 0; }

int CEWFMgr::Commit(platform::EwfHandle volume) { return volume != 0 && m_filter->Commit(volume) ? 1 : 0; }

int CEWFMgr::ClearCommand(platform::EwfHandle volume) { return volume != 0 && m_filter->ClearCommand(volume) ? 1 : 0; }
