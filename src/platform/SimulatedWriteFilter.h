#pragma once

#include <map>
#include <mutex>

#include "platform/WriteFilter.h"

namespace platform {

// A write filter in memory whose volumes, overlay store and failures the
// caller sets up; it records the handles it has open.
class SimulatedWriteFilter : public IWriteFilter {
public:
    struct Volume {
        EwfVolumeName name;
        EWF_VOLUME_CONFIG config;
        bool failOpen = false;
        bool failConfig = false;
    };

    void AddVolume(const Volume& volume);
    void SetOverlayStore(std::optional<EWF_OVERLAY_STORE_CONFIG> store);
    // The enumeration itself fails with this error.
    void FailEnumeration(uint32_t error);
    void SetFailureError(uint32_t error);
    EWF_VOLUME_CONFIG Config(size_t volume) const;
    size_t OpenHandleCount() const;

    bool GetProtectedVolumeList(std::vector<EwfVolumeName>& volumes) override;
    EwfHandle OpenProtected(const std::wstring& name) override;
    std::unique_ptr<EWF_VOLUME_CONFIG> GetProtectedVolumeConfig(EwfHandle volume) override;
    EwfHandle OpenOverlayStore(int index) override;
    std::unique_ptr<EWF_OVERLAY_STORE_CONFIG> GetOverlayStoreConfig(EwfHandle store) override;
    bool Enable(EwfHandle volume) override;
    bool Disable(EwfHandle volume, bool commit) override;
    bool Restore(EwfHandle volume) override;
    bool Commit(EwfHandle volume) override;
    bool ClearCommand(EwfHandle volume) override;
    bool Close(EwfHandle handle) override;
    uint32_t LastError() const override;

private:
    static constexpr size_t kStoreHandle = static_cast<size_t>(-1);
    bool schedule(EwfHandle volume, int32_t command);
    Volume* volumeOf(EwfHandle handle);

    mutable std::mutex m_mutex;
    std::vector<Volume> m_volumes;
    std::optional<EWF_OVERLAY_STORE_CONFIG> m_store;
    std::optional<uint32_t> m_enumerationError;
    uint32_t m_failureError = 5;
    uint32_t m_lastError = 0;
    EwfHandle m_nextHandle = 1;
    std::map<EwfHandle, size_t> m_open; // handle -> volume index or kStoreHandle
};

} // namespace platform
