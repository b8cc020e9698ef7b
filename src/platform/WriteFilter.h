#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The system disk's write filter: writes to a protected volume go to an
// overlay, and a boot command (enable, disable, restore, commit) scheduled
// now takes effect at the next start. The calls mirror the filter's
// management interface; a failing call sets the number that LastError
// returns (an errno value).
namespace platform {

enum EWF_TYPE : int32_t { EWF_DISK = 0, EWF_RAM = 1, EWF_RAM_REG = 2 };
enum EWF_STATE : int32_t { EWF_ENABLED = 0, EWF_DISABLED = 1 };
enum EWF_CMD : int32_t { EWF_NO_CMD = 0, EWF_ENABLE = 1, EWF_DISABLE = 2, EWF_RESTORE = 3, EWF_COMMIT = 4 };

struct EWF_VOLUME_CONFIG {
    int32_t Type = EWF_DISK;
    int32_t State = EWF_DISABLED;
    struct {
        int32_t Command = EWF_NO_CMD;
    } BootCommand;
    struct {
        std::wstring DeviceName;
    } VolumeDesc;
};

struct EWF_OVERLAY_STORE_CONFIG {
    uint32_t NumSegments = 0;
    uint32_t FreeSegments = 0;
};

// One entry of the protected-volume list: the volume's drive letter and
// its name for EwfMgrOpenProtected.
struct EwfVolumeName {
    wchar_t DriveLetter = L'C';
    std::wstring Name;
};

// An open volume or overlay store; 0 is no handle.
using EwfHandle = uint64_t;

class IWriteFilter {
public:
    virtual ~IWriteFilter() = default;
    // False (with the error set) when the list cannot be had; an empty list
    // is no failure.
    virtual bool GetProtectedVolumeList(std::vector<EwfVolumeName>& volumes) = 0;
    virtual EwfHandle OpenProtected(const std::wstring& name) = 0;
    virtual std::unique_ptr<EWF_VOLUME_CONFIG> GetProtectedVolumeConfig(EwfHandle volume) = 0;
    virtual EwfHandle OpenOverlayStore(int index) = 0;
    virtual std::unique_ptr<EWF_OVERLAY_STORE_CONFIG> GetOverlayStoreConfig(EwfHandle store) = 0;
    virtual bool Enable(EwfHandle volume) = 0;
    virtual bool Disable(EwfHandle volume, bool commit) = 0;
    virtual bool Restore(EwfHandle volume) = 0;
    virtual bool Commit(EwfHandle volume) = 0;
    virtual bool ClearCommand(EwfHandle volume) = 0;
    virtual bool Close(EwfHandle handle) = 0;
    virtual uint32_t LastError() const = 0;
};

// The filter the system uses: the overlayroot filter over "/" unless
// another was installed (tests install a simulated one). Installing null
// goes back to the default.
std::shared_ptr<IWriteFilter> GetWriteFilter();
void SetWriteFilter(std::shared_ptr<IWriteFilter> filter);

} // namespace platform
