#include "dicom/CDcmDeviceManager.h"

#include "platform/Utf8.h"
#include "sysutil/sysutil.h"

#include <string>

namespace {

AEInfo deviceManagerEntry(const DicomPeer& peer, AEType type)
{
    AEInfo device;
    device.m_type = type;
    device.m_aeTitle = peer.aeTitle;
    device.m_host = peer.host;
    device.m_port = peer.port;
    device.m_name = platform::fromUtf8(peer.aeTitle);
    return device;
}

} // namespace

DicomPeer AEInfo::Peer() const
{
    DicomPeer peer = DicomPeer::FromProfile(m_type == AE_PRINT ? L"Print" : L"Store");
    peer.aeTitle = m_aeTitle;
    peer.host = m_host;
    peer.port = m_port;
    return peer;
}

void CDcmDeviceManager::GetValidAE(std::vector<AEInfo>& list, AEType type)
{
    list.clear();
    const DicomPeer service = DicomPeer::FromProfile(type == AE_PRINT ? L"Print" : L"Store");
    if (service.IsConfigured()) {
        AEInfo device = deviceManagerEntry(service, type);
        device.m_default = 1;
        list.push_back(std::move(device));
    }
    for (int i = 1; i <= kMaxDevices; ++i) {
        const std::wstring section = L"Settings\\DICOM\\Device" + std::to_wstring(i);
        const DicomPeer peer = DicomPeer::FromSection(section);
        if (peer.aeTitle.empty())
            break;
        if (!peer.IsConfigured() || sysutil::GetProfileIntW(section.c_str(), L"Type", AE_STORAGE) != type)
            continue;
        AEInfo device = deviceManagerEntry(peer, type);
        const std::wstring name = sysutil::GetProfileStringW(section.c_str(), L"Name", L"");
        if (!name.empty())
            device.m_name = name;
        device.m_default = sysutil::GetProfileIntW(section.c_str(), L"Default", 0) != 0 ? 1 : 0;
        list.push_back(std::move(device));
    }
}

std::vector<AEInfo> CDcmDeviceManager::GetDefaultAE(AEType type)
{
    std::vector<AEInfo> all;
    GetValidAE(all, type);
    std::vector<AEInfo> chosen;
    for (AEInfo& device : all)
        if (device.m_default)
            chosen.push_back(std::move(device));
    return chosen;
}
