#include "platform/OverlayRootFilter.h"

#include <algorithm>
#include <cstdint>
#include <sys/statvfs.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr const wchar_t* kOverlayVolumeName = L"/";

std::filesystem::path underRoot(const std::filesystem::path& root, const std::string& absolute) {
    return root / std::filesystem::path(absolute).relative_path();
}

// The value of an option ("upperdir=...") in a mount's comma-separated list.
std::string overlayMountOption(const std::string& options, const std::string& key) {
    std::stringstream list(options);
    std::string item;
    while (std::getline(list, item, ','))
        if (item.rfind(key + "=", 0) == 0)
            return item.substr(key.size() + 1);
    return {};
}

// The overlayroot value in the text of overlayroot.conf ("" when unset).
std::string overlayRootValue(const std::string& text) {
    std::stringstream lines(text);
    std::string line, value;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 12, "overlayroot=") != 0)
            continue;
        value = line.substr(start + 12);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

OverlayRootFilter::OverlayRootFilter(std::filesystem::path root) : m_root(std::move(root)) {}

bool OverlayRootFilter::fail(uint32_t error) {
    m_lastError = error;
    return false;
}

bool OverlayRootFilter::readMounts(Mounts& mounts) {
    std::ifstream file(m_root / "proc/mounts");
    if (!file)
        return fail(errno != 0 ? errno : ENOENT);
    struct Entry {
        std::string source, point, type, options;
    };
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(file, line)) {
        std::stringstream fields(line);
        Entry entry;
        if (fields >> entry.source >> entry.point >> entry.type >> entry.options)
            entries.push_back(entry);
    }
    std::string upperDir;
    for (const Entry& entry : entries) {
        if (entry.point == "/" && entry.type == "overlay") {
            mounts.overlayRoot = true;
            mounts.lowerDir = overlayMountOption(entry.options, "lowerdir");
            upperDir = overlayMountOption(entry.options, "upperdir");
        }
    }
    // The upper folder's file system: the longest mount point that holds it.
    size_t best = 0;
    for (const Entry& entry : entries) {
        if (upperDir.empty() || entry.point == "/")
            continue;
        const bool holds = upperDir.rfind(entry.point, 0) == 0 &&
                           (upperDir.size() == entry.point.size() || upperDir[entry.point.size()] == '/');
        if (holds && entry.point.size() > best) {
            best = entry.point.size();
            mounts.upperMountPoint = entry.point;
            mounts.upperFileSystem = entry.type;
        }
    }
    return true;
}

std::filesystem::path OverlayRootFilter::confPath(const Mounts& mounts) const {
    // While the overlay is on, /etc is the overlay's: the next boot reads
    // the lower tree's file.
    if (mounts.overlayRoot && !mounts.lowerDir.empty())
        return underRoot(m_root, mounts.lowerDir) / "etc/overlayroot.conf";
    return m_root / "etc/overlayroot.conf";
}

std::optional<bool> OverlayRootFilter::configuredOn(const Mounts& mounts) {
    std::ifstream file(confPath(mounts));
    if (!file) {
        fail(ENOENT);
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    const std::string value = overlayRootValue(text.str());
    return !value.empty() && value != "disabled";
}

bool OverlayRootFilter::GetProtectedVolumeList(std::vector<EwfVolumeName>& volumes) {
    std::lock_guard lock(m_mutex);
    volumes.clear();
    Mounts mounts;
    if (!readMounts(mounts))
        return false;
    // Without overlayroot nothing is protected.
    std::error_code error;
    if (std::filesystem::exists(confPath(mounts), error))
        volumes.push_back({L'C', kOverlayVolumeName});
    return true;
}

EwfHandle OverlayRootFilter::OpenProtected(const std::wstring& name) {
    std::lock_guard lock(m_mutex);
    if (name != kOverlayVolumeName) {
        fail(ENOENT);
        return 0;
    }
    m_volumeHandle = m_nextHandle++;
    return m_volumeHandle;
}

bool OverlayRootFilter::isOpen(EwfHandle handle, bool store) {
    if (handle == 0 || handle != (store ? m_storeHandle : m_volumeHandle))
        return fail(EBADF);
    return true;
}

std::unique_ptr<EWF_VOLUME_CONFIG> OverlayRootFilter::GetProtectedVolumeConfig(EwfHandle volume) {
    std::lock_guard lock(m_mutex);
    Mounts mounts;
    if (!isOpen(volume, false) || !readMounts(mounts))
        return nullptr;
    const std::optional<bool> on = configuredOn(mounts);
    if (!on)
        return nullptr;
    auto config = std::make_unique<EWF_VOLUME_CONFIG>();
    config->Type = mounts.upperFileSystem == "tmpfs" ? EWF_RAM : EWF_DISK;
    config->State = mounts.overlayRoot ? EWF_ENABLED : EWF_DISABLED;
    if (*on != mounts.overlayRoot)
        config->BootCommand.Command = *on ? EWF_ENABLE : EWF_DISABLE;
    config->VolumeDesc.DeviceName = kOverlayVolumeName;
    return config;
}

EwfHandle OverlayRootFilter::OpenOverlayStore(int) {
    std::lock_guard lock(m_mutex);
    Mounts mounts;
    if (!readMounts(mounts))
        return 0;
    if (mounts.upperMountPoint.empty()) {
        fail(ENOENT);
        return 0;
    }
    m_storeHandle = m_nextHandle++;
    return m_storeHandle;
}

std::unique_ptr<EWF_OVERLAY_STORE_CONFIG> OverlayRootFilter::GetOverlayStoreConfig(EwfHandle store) {
    std::lock_guard lock(m_mutex);
    Mounts mounts;
    if (!isOpen(store, true) || !readMounts(mounts))
        return nullptr;
    struct statvfs space {};
    if (mounts.upperMountPoint.empty() || statvfs(underRoot(m_root, mounts.upperMountPoint).c_str(), &space) != 0) {
        fail(mounts.upperMountPoint.empty() ? ENOENT : errno);
        return nullptr;
    }
    auto config = std::make_unique<EWF_OVERLAY_STORE_CONFIG>();
    // One segment per block of the overlay's file system.
    config->NumSegments = static_cast<uint32_t>(std::min<unsigned long long>(space.f_blocks, UINT32_MAX));
    config->FreeSegments = static_cast<uint32_t>(std::min<unsigned long long>(space.f_bavail, UINT32_MAX));
    return config;
}

bool OverlayRootFilter::writeConfigured(EwfHandle volume, bool on) {
    std::lock_guard lock(m_mutex);
    Mounts mounts;
    if (!isOpen(volume, false) || !readMounts(mounts))
        return false;
    const std::filesystem::path path = confPath(mounts);
    std::ifstream in(path);
    if (!in)
        return fail(ENOENT);
    // Every other line of the file is kept; the overlayroot line is replaced.
    std::stringstream out;
    std::string line;
    bool written = false;
    const std::string setting = on ? "overlayroot=\"tmpfs\"" : "overlayroot=\"\"";
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line.compare(start, 12, "overlayroot=") == 0) {
            if (!written)
                out << setting << '\n';
            written = true;
        } else {
            out << line << '\n';
        }
    }
    if (!written)
        out << setting << '\n';
    in.close();
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << out.str();
        file.close();
        if (!file)
            return fail(errno != 0 ? errno : EIO);
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return fail(EIO);
    }
    return true;
}

bool OverlayRootFilter::Enable(EwfHandle volume) { return writeConfigured(volume, true); }

bool OverlayRootFilter::Disable(EwfHandle volume, bool) { return writeConfigured(volume, false); }

bool OverlayRootFilter::Restore(EwfHandle) {
    std::lock_guard lock(m_mutex);
    return fail(ENOTSUP);
}

bool OverlayRootFilter::Commit(EwfHandle) {
    std::lock_guard lock(m_mutex);
    return fail(ENOTSUP);
}

bool OverlayRootFilter::ClearCommand(EwfHandle volume) {
    bool overlayOn = false;
    {
        std::lock_guard lock(m_mutex);
        Mounts mounts;
        if (!isOpen(volume, false) || !readMounts(mounts))
            return false;
        overlayOn = mounts.overlayRoot;
    }
    // The next boot keeps the state of this one.
    return writeConfigured(volume, overlayOn);
}

bool OverlayRootFilter::Close(EwfHandle handle) {
    std::lock_guard lock(m_mutex);
    if (handle != 0 && handle == m_volumeHandle) {
        m_volumeHandle = 0;
        return true;
    }
    if (handle != 0 && handle == m_storeHandle) {
        m_storeHandle = 0;
        return true;
    }
    return fail(EBADF);
}

uint32_t OverlayRootFilter::LastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

} // namespace platform
