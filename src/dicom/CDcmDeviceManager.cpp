#include "dicom/CDcmDeviceManager.h"

#include "platform/Utf8.h"
#include "sysutil/sysutil.h"

#include <string>

namespace {

void deviceManagerText(const std::wstring& section, const wchar_t* key, std::string& value)
{
    value = platform::toUtf8(sysutil::GetProfileStringW(section.c_str(), key, platform::fromUtf8(value).c_str()));
}

void deviceManagerNumber(const std::wstring& section, const wchar_t* key, std::int32_t& value)
{
    value = sysutil::GetProfileIntW(section.c_str(), key, value);
}

void deviceManagerPrintParameters(const std::wstring& section, AEInfo& device)
{
    deviceManagerText(section, L"PrintPriority", device.m_printPriority);
    deviceManagerText(section, L"MediumType", device.m_mediumType);
    deviceManagerText(section, L"FilmDestination", device.m_filmDestination);
    deviceManagerNumber(section, L"DisplayColumns", device.m_displayColumns);
    deviceManagerNumber(section, L"DisplayRows", device.m_displayRows);
    deviceManagerText(section, L"FilmOrientation", device.m_filmOrientation);
    deviceManagerText(section, L"FilmSize", device.m_filmSize);
    deviceManagerText(section, L"Magnification", device.m_magnification);
    deviceManagerText(section, L"Smoothing", device.m_smoothing);
    deviceManagerText(section, L"BorderDensity", device.m_borderDensity);
    deviceManagerText(section, L"EmptyImageDensity", device.m_emptyImageDensity);
    deviceManagerNumber(section, L"MinDensity", device.m_minDensity);
    deviceManagerNumber(section, L"MaxDensity", device.m_maxDensity);
    deviceManagerText(section, L"Trim", device.m_trim);
    deviceManagerText(section, L"ConfigurationInformation", device.m_configurationInfo);
    deviceManagerText(section, L"Polarity", device.m_polarity);
}

AEInfo deviceManagerEntry(const DicomPeer& peer, AEType type, const std::wstring& section)
{
    AEInfo device;
    if (type == AE_PRINT)
        deviceManagerPrintParameters(section, device);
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

AEInfo CDcmDeviceManager::ServiceDevice(AEType type)
{
    const wchar_t* service = type == AE_PRINT ? L"Print" : L"Store";
    AEInfo device = deviceManagerEntry(DicomPeer::FromProfile(service), type,
                                       std::wstring(L"Settings\\DICOM\\") + service);
    device.m_default = 1;
    return device;
}

void CDcmDeviceManager::GetValidAE(std::vector<AEInfo>& list, AEType type)
{
    list.clear();
    AEInfo service = ServiceDevice(type);
    if (service.Peer().IsConfigured())
        list.push_back(std::move(service));
    for (int i = 1; i <= kMaxDevices; ++i) {
        const std::wstring section = L"Settings\\DICOM\\Device" + std::to_wstring(i);
        const DicomPeer peer = DicomPeer::FromSection(section);
        if (peer.aeTitle.empty())
            break;
        if (!peer.IsConfigured() || sysutil::GetProfileIntW(section.c_str(), L"Type", AE_STORAGE) != type)
            continue;
        AEInfo device = deviceManagerEntry(peer, type, section);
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
