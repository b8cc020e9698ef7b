/*
 * Finds the monitors on AMD adapters that answer DDC/CI, and reads or writes their VCP values
 * through the AMD display library. FindMonitors walks the adapters and their displays, probes
 * candidates with a brightness read and fills m_displays. The other public calls take an index
 * into that list, so they fail until it has run, and an index may mean another monitor after it
 * runs again. Transfers go through a short-lived AdlDdcChannel, which supplies the raw send and
 * receive steps to DdcCiChannel.
 */
#include "widgets/ATII2CDriver.h"

#include "widgets/DdcCiChannel.h"
#include "widgets/EdidMonitorName.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>

namespace {

constexpr std::uint8_t kAdlBrightness = 0x10;
// Both bits must be set: FindMonitors skips a display that is connected but not mapped.
constexpr int kAdlConnectedAndMapped = ADL_DISPLAY_DISPLAYINFO_DISPLAYCONNECTED | ADL_DISPLAY_DISPLAYINFO_DISPLAYMAPPED;

// The library takes the whole message; its first byte is the address.
class AdlDdcChannel : public DdcCiChannel {
public:
    AdlDdcChannel(const AdlApi& api, int adapterIndex, int displayIndex)
        : m_api(api), m_adapter(adapterIndex), m_display(displayIndex)
    {
    }

protected:
    bool Send(const std::vector<std::uint8_t>& message) const override
    {
        // The library wants a writable char buffer, so the constant message is copied. With no
        // receive buffer and a length of 0 the call only writes.
        std::vector<char> send(message.begin(), message.end());
        int receiveLength = 0;
        return m_api.ADL_Display_DDCBlockAccess_Get(m_adapter, m_display, 0, 0, static_cast<int>(send.size()),
                                                    send.data(), &receiveLength, nullptr) == ADL_OK;
    }
    bool Receive(std::uint8_t* reply) const override
    {
        // A read sends just the read address. The length goes in as the room in reply, so reply
        // must hold kReplySize bytes.
        char send[] = {static_cast<char>(kDisplayRead)};
        int receiveLength = kReplySize;
        return m_api.ADL_Display_DDCBlockAccess_Get(m_adapter, m_display, 0, 0, 1, send, &receiveLength,
                                                    reinterpret_cast<char*>(reply)) == ADL_OK;
    }

private:
    const AdlApi& m_api;
    int m_adapter;
    int m_display;
};

using AdlDisplayKey = std::tuple<int, int, int, int>;

// Two entries count as the same display only when all four indices agree; the tuple also gives the
// ordering that the set in FindMonitors needs.
AdlDisplayKey adlKeyOf(const ADLDisplayID& id)
{
    return {id.iDisplayLogicalIndex, id.iDisplayPhysicalIndex, id.iDisplayLogicalAdapterIndex,
            id.iDisplayPhysicalAdapterIndex};
}

std::vector<AdapterInfo> adlAdapters(const AdlApi& api)
{
    int count = 0;
    if (!api.ADL_Adapter_NumberOfAdapters_Get || !api.ADL_Adapter_AdapterInfo_Get ||
        api.ADL_Adapter_NumberOfAdapters_Get(&count) != ADL_OK || count <= 0)
        return {};
    std::vector<AdapterInfo> adapters(static_cast<std::size_t>(count));
    // The size is passed in bytes for the whole array, not as a number of adapters.
    if (api.ADL_Adapter_AdapterInfo_Get(adapters.data(), static_cast<int>(count * sizeof(AdapterInfo))) != ADL_OK)
        return {};
    return adapters;
}

std::vector<ADLDisplayInfo> adlDisplays(const AdlApi& api, int adapterIndex)
{
    if (!api.ADL_Display_DisplayInfo_Get)
        return {};
    int count = 0;
    ADLDisplayInfo* list = nullptr;
    std::vector<ADLDisplayInfo> displays;
    if (api.ADL_Display_DisplayInfo_Get(adapterIndex, &count, &list, 0) == ADL_OK && list && count > 0)
        displays.assign(list, list + count);
    // The list comes from the malloc-based allocator given to the library at its start, so it is
    // released with free, also after a failed call; free accepts null.
    std::free(list);
    return displays;
}

// One transfer on the display at `index`; false when there is none or the
// library cannot transfer.
template <typename Transfer>
bool onAdlDisplay(const AdlApi& api, const std::vector<AdlDisplayEntry>& displays, unsigned int index,
                  Transfer transfer)
{
    if (index >= displays.size() || !api.ADL_Display_DDCBlockAccess_Get)
        return false;
    // The channel is a temporary that lives until transfer returns, so transfer must not keep a
    // reference to it.
    return transfer(AdlDdcChannel(api, displays[index].adapterIndex, displays[index].displayIndex));
}

} // namespace

ATII2CDriver::ATII2CDriver() : m_api(std::make_unique<AdlApi>()) {}

ATII2CDriver::~ATII2CDriver() = default;

// Prefers the monitor name in the EDID and falls back to the library's display name when the EDID
// cannot be read or yields no name.
std::string ATII2CDriver::DisplayName(int adapterIndex, const ADLDisplayInfo& display) const
{
    if (m_api->ADL_Display_EdidData_Get) {
        ADLDisplayEDIDData edid;
        edid.iSize = sizeof(ADLDisplayEDIDData);
        std::string name;
        if (m_api->ADL_Display_EdidData_Get(adapterIndex, display.displayID.iDisplayLogicalIndex, &edid) == ADL_OK &&
            GetEdidMonitorName(reinterpret_cast<const unsigned char*>(edid.cEDIDData), sizeof(edid.cEDIDData), name))
            return name;
    }
    // strnlen stops at the end of the array, should the name fill it without a terminating zero.
    return std::string(display.strDisplayName, strnlen(display.strDisplayName, sizeof(display.strDisplayName)));
}

int ATII2CDriver::FindMonitors()
{
    m_displays.clear();
    if (!m_api->ADL_Main_Control_Create)
        return 0;
    std::set<AdlDisplayKey> taken;
    for (const AdapterInfo& adapter : adlAdapters(*m_api)) {
        const int adapterIndex = adapter.iAdapterIndex;
        for (const ADLDisplayInfo& display : adlDisplays(*m_api, adapterIndex)) {
            const AdlDisplayKey key = adlKeyOf(display.displayID);
            if (taken.count(key) || (display.iDisplayInfoValue & kAdlConnectedAndMapped) != kAdlConnectedAndMapped)
                continue;
            const int displayIndex = display.displayID.iDisplayLogicalIndex;
            unsigned char minimum = 0, maximum = 0, current = 0;
            if (!m_api->ADL_Display_DDCBlockAccess_Get ||
                !AdlDdcChannel(*m_api, adapterIndex, displayIndex).GetVcp(kAdlBrightness, minimum, maximum, current))
                continue;
            // Marked only after the probe has succeeded, so a display that does not answer through
            // one adapter is tried again when another adapter lists it.
            taken.insert(key);
            m_displays.push_back({adapterIndex, displayIndex, DisplayName(adapterIndex, display)});
        }
    }
    return static_cast<int>(m_displays.size());
}

bool ATII2CDriver::SetVcpValue(unsigned int index, unsigned char code, unsigned char value) const
{
    return onAdlDisplay(*m_api, m_displays, index,
                        [&](const AdlDdcChannel& channel) { return channel.SetVcp(code, value); });
}

bool ATII2CDriver::GetVcpValue(unsigned int index, unsigned char code, unsigned char& minimum,
                               unsigned char& maximum, unsigned char& current) const
{
    return onAdlDisplay(*m_api, m_displays, index, [&](const AdlDdcChannel& channel) {
        return channel.GetVcp(code, minimum, maximum, current);
    });
}

bool ATII2CDriver::GetMonitorName(unsigned int index, std::string& name) const
{
    if (index >= m_displays.size() || !m_api->ADL_Main_Control_Create)
        return false;
    // The name was stored by FindMonitors, so asking for it causes no transfer.
    name = m_displays[index].name;
    return true;
}

bool ATII2CDriver::SaveMonitorSettings(unsigned int index) const
{
    return onAdlDisplay(*m_api, m_displays, index, [](const AdlDdcChannel& channel) { return channel.SaveSettings(); });
}
