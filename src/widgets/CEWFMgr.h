#pragma once

#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/WriteFilter.h"

// The protected volumes of the system disk's write filter: opens them all,
// reads their configuration and the overlay store's, and schedules boot
// commands. Owns the volume handles and closes them when destroyed.
class CEWFMgr {
public:
    CEWFMgr();
    virtual ~CEWFMgr();
    CEWFMgr(const CEWFMgr&) = delete;
    CEWFMgr& operator=(const CEWFMgr&) = delete;

    // 1 when the enumeration ran to its end (also with no volume), else 0.
    int Init();
    int GetVolumeCount();
    // 0 when index is out of range.
    platform::EwfHandle GetVolumeHandle(int index);
    std::unique_ptr<platform::EWF_VOLUME_CONFIG> GetVolumeConfig(int index);
    CString GetVolumeName(int index);
    std::unique_ptr<platform::EWF_OVERLAY_STORE_CONFIG> GetStoreOverlay();
    // Free segments in percent of all segments; -1 without a store or
    // with a store of no segments.
    double GetFreeSpacePercent();

    int Enable(platform::EwfHandle volume);
    int Disable(platform::EwfHandle volume);
    int Restore(platform::EwfHandle volume);
    int Commit(platform::EwfHandle volume);
    int ClearCommand(platform::EwfHandle volume);

private:
    // 0 on success, else the filter's error number.
    unsigned GetProtectedVolumes();
    void Clear();

    std::shared_ptr<platform::IWriteFilter> m_filter;
    std::vector<platform::EwfHandle> m_volumes;
};
