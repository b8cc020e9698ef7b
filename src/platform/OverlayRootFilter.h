#pragma once

#include <filesystem>
#include <mutex>

#include "platform/WriteFilter.h"

namespace platform {

// The write filter as Debian's overlayroot provides it, over a root folder
// ("/" on the scanner, a fake tree in tests). The root volume is the one
// protected volume when overlayroot is installed (etc/overlayroot.conf
// exists), else there is none. Its state
// comes from proc/mounts (an overlay mounted on "/" is enabled), its type
// from the overlay's upper folder (on a tmpfs: RAM), the overlay store's
// segments from that tmpfs's blocks. Enable and disable are written to
// overlayroot.conf for the next boot (the lower tree's copy while the
// overlay is on); restoring the disk and committing the overlay are refused.
class OverlayRootFilter : public IWriteFilter {
public:
    explicit OverlayRootFilter(std::filesystem::path root = "/");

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
    struct Mounts {
        bool overlayRoot = false;
        std::string lowerDir;
        std::string upperMountPoint;   // where the upper folder's file system is mounted
        std::string upperFileSystem;   // its type, "tmpfs" for a RAM overlay
    };
    bool readMounts(Mounts& mounts);
    std::filesystem::path confPath(const Mounts& mounts) const;
    // The overlayroot value of the configuration: true when it names an
    // overlay, nullopt when the file cannot be read.
    std::optional<bool> configuredOn(const Mounts& mounts);
    bool writeConfigured(EwfHandle volume, bool on);
    bool isOpen(EwfHandle handle, bool store);
    bool fail(uint32_t error);

    std::filesystem::path m_root;
    mutable std::mutex m_mutex;
    uint32_t m_lastError = 0;
    EwfHandle m_volumeHandle = 0;
    EwfHandle m_storeHandle = 0;
    EwfHandle m_nextHandle = 1;
};

} // namespace platform
