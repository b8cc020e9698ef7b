#include "platform/SimulatedWriteFilter.h"

#include <cerrno>

namespace platform {

void SimulatedWriteFilter::AddVolume(const Volume& volume) {
    std::lock_guard lock(m_mutex);
    m_volumes.push_back(volume);
}

void SimulatedWriteFilter::SetOverlayStore(std::optional<EWF_OVERLAY_STORE_CONFIG> store) {
    std::lock_guard lock(m_mutex);
    m_store = store;
}

void SimulatedWriteFilter::FailEnumeration(uint32_t error) {
    std::lock_guard lock(m_mutex);
    m_enumerationError = error;
}

void SimulatedWriteFilter::SetFailureError(uint32_t error) {
    std::lock_guard lock(m_mutex);
    m_failureError = error;
}

EWF_VOLUME_CONFIG SimulatedWriteFilter::Config(size_t volume) const {
    std::lock_guard lock(m_mutex);
    return m_volumes.at(volume).config;
}

size_t SimulatedWriteFilter::OpenHandleCount() const {
    std::lock_guard lock(m_mutex);
    return m_open.size();
}

bool SimulatedWriteFilter::GetProtectedVolumeList(std::vector<EwfVolumeName>& volumes) {
    std::lock_guard lock(m_mutex);
    volumes.clear();
    if (m_enumerationError) {
        m_lastError = *m_enumerationError;
        return false;
    }
    for (const Volume& volume : m_volumes)
        volumes.push_back(volume.name);
    return true;
}

EwfHandle SimulatedWriteFilter::OpenProtected(const std::wstring& name) {
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_volumes.size(); ++i) {
        if (m_volumes[i].name.Name != name)
            continue;
        if (m_volumes[i].failOpen)
            break;
        const EwfHandle handle = m_nextHandle++;
        m_open[handle] = i;
        return handle;
    }
    m_lastError = m_failureError;
    return 0;
}

SimulatedWriteFilter::Volume* SimulatedWriteFilter::volumeOf(EwfHandle handle) {
    auto it = m_open.find(handle);
    if (it == m_open.end() || it->second == kStoreHandle) {
        m_lastError = EBADF;
        return nullptr;
    }
    return &m_volumes[it->second];
}

std::unique_ptr<EWF_VOLUME_CONFIG> SimulatedWriteFilter::GetProtectedVolumeConfig(EwfHandle volume) {
    std::lock_guard lock(m_mutex);
    Volume* found = volumeOf(volume);
    if (found == nullptr)
        return nullptr;
    if (found->failConfig) {
        m_lastError = m_failureError;
        return nullptr;
    }
    return std::make_unique<EWF_VOLUME_CONFIG>(found->config);
}

EwfHandle SimulatedWriteFilter::OpenOverlayStore(int) {
    std::lock_guard lock(m_mutex);
    if (!m_store) {
        m_lastError = ENOENT;
        return 0;
    }
    const EwfHandle handle = m_nextHandle++;
    m_open[handle] = kStoreHandle;
    return handle;
}

std::unique_ptr<EWF_OVERLAY_STORE_CONFIG> SimulatedWriteFilter::GetOverlayStoreConfig(EwfHandle store) {
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(store);
    if (it == m_open.end() || it->second != kStoreHandle || !m_store) {
        m_lastError = EBADF;
        return nullptr;
    }
    return std::make_unique<EWF_OVERLAY_STORE_CONFIG>(*m_store);
}

bool SimulatedWriteFilter::schedule(EwfHandle volume, int32_t command) {
    std::lock_guard lock(m_mutex);
    Volume* found = volumeOf(volume);
    if (found == nullptr)
        return false;
    found->config.BootCommand.Command = command;
    return true;
}

bool SimulatedWriteFilter::Enable(EwfHandle volume) { return schedule(volume, EWF_ENABLE); }

bool SimulatedWriteFilter::Disable(EwfHandle volume, bool) { return schedule(volume, EWF_DISABLE); }

bool SimulatedWriteFilter::Restore(EwfHandle volume) { return schedule(volume, EWF_RESTORE); }

bool SimulatedWriteFilter::Commit(EwfHandle volume) { return schedule(volume, EWF_COMMIT); }

bool SimulatedWriteFilter::ClearCommand(EwfHandle volume) { return schedule(volume, EWF_NO_CMD); }

bool SimulatedWriteFilter::Close(EwfHandle handle) {
    std::lock_guard lock(m_mutex);
    if (m_open.erase(handle) == 0) {
        m_lastError = EBADF;
        return false;
    }
    return true;
}

uint32_t SimulatedWriteFilter::LastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

} // namespace platform
