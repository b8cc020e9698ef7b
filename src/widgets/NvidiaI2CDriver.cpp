/*
 * Controls monitors on NVIDIA cards by sending DDC/CI messages through NVAPI. FindMonitors has to
 * run first: it fills m_displays with the displays that answer a brightness query, and the index
 * taken by the other methods is a position in that list. The VCP and save methods build a
 * short-lived NvidiaDdcChannel per call, whose Send and Receive both end in transfer. The NVAPI
 * session lasts as long as the driver object.
 */
#include "widgets/NvidiaI2CDriver.h"

#include "platform/NvApi.h"
#include "widgets/DdcCiChannel.h"
#include "widgets/EdidMonitorName.h"

namespace {

constexpr std::size_t kNvMaxDisplays = 128;
constexpr std::uint32_t kNvI2cSpeedKhz = 35;
constexpr std::uint8_t kNvBrightness = 0x10;

// The GPU and output of a display, as every transfer needs them.
bool nvRouteOf(NvDisplayHandle display, NvPhysicalGpuHandle& gpu, std::uint32_t& outputId)
{
    // NVAPI fills an array of this fixed length. A display can be driven by several GPUs; the
    // first one reported is used for it.
    NvPhysicalGpuHandle gpus[NVAPI_MAX_PHYSICAL_GPUS] = {};
    std::uint32_t gpuCount = 0;
    if (NvAPI_GetPhysicalGPUsFromDisplay(display, gpus, &gpuCount) != NVAPI_OK || gpuCount < 1)
        return false;
    if (NvAPI_GetAssociatedDisplayOutputId(display, &outputId) != NVAPI_OK)
        return false;
    gpu = gpus[0];
    return true;
}

// NVAPI puts the device address and the register byte (the host address
// 0x51) on the bus itself, so it gets the message from its third byte on,
// with the checksum started from 0x6E ^ 0x51.
class NvidiaDdcChannel : public DdcCiChannel {
public:
    explicit NvidiaDdcChannel(NvDisplayHandle display) : m_display(display) {}

protected:
    bool Send(const std::vector<std::uint8_t>& message) const override
    {
        // Drops the two leading bytes and the old checksum, then appends a checksum for the new
        // start value. A message of 6 bytes leaves 3, so 4 are sent. The message needs at least 3
        // bytes, or the range would run backwards.
        std::vector<std::uint8_t> data(message.begin() + 2, message.end() - 1);
        data.push_back(Checksum(data.data(), data.size(), kDisplayWrite ^ kHost));
        return transfer(kDisplayWrite, data.data(), static_cast<std::uint32_t>(data.size()), false);
    }
    bool Receive(std::uint8_t* reply) const override { return transfer(kDisplayRead, reply, kReplySize, true); }

private:
    bool transfer(std::uint8_t address, std::uint8_t* data, std::uint32_t size, bool reading) const
    {
        NvPhysicalGpuHandle gpu = 0;
        std::uint32_t outputId = 0;
        // The route is looked up for each transfer instead of being kept, so a failed lookup fails
        // just that transfer.
        if (!nvRouteOf(m_display, gpu, outputId))
            return false;
        // The transfer structure only points at this byte and at data, so both must live until the
        // NVAPI call returns.
        std::uint8_t registerByte = kHost;
        NV_I2C_INFO info;
        info.version = NV_I2C_INFO_VER1;
        info.displayMask = outputId;
        info.bIsDDCPort = 1;
        info.i2cDevAddress = address;
        info.pbI2cRegAddress = &registerByte;
        // A write announces one register byte, the host address; a read announces none.
        info.regAddrSize = reading ? 0 : 1;
        info.pbData = data;
        info.cbSize = size;
        info.i2cSpeed = kNvI2cSpeedKhz;
        return (reading ? NvAPI_I2CRead(gpu, &info) : NvAPI_I2CWrite(gpu, &info)) == NVAPI_OK;
    }

    NvDisplayHandle m_display;
};

} // namespace

NvidiaI2CDriver::NvidiaI2CDriver()
{
    // Without NVAPI every later call fails, which leaves no monitors.
    NvAPI_Initialize();
}

NvidiaI2CDriver::~NvidiaI2CDriver()
{
    NvAPI_Unload();
}

int NvidiaI2CDriver::FindMonitors()
{
    std::vector<NvDisplayHandle> candidates;
    NvDisplayHandle display = 0;
    // Enumeration ends at the first result that is not OK. Handles beyond the limit are passed
    // over.
    for (std::uint32_t i = 0; NvAPI_EnumNvidiaDisplayHandle(i, &display) == NVAPI_OK; ++i)
        if (candidates.size() < kNvMaxDisplays)
            candidates.push_back(display);
    // The list is rebuilt from nothing, so an index from an earlier search may now mean another
    // monitor.
    m_displays.clear();
    for (NvDisplayHandle candidate : candidates) {
        unsigned char minimum = 0, maximum = 0, current = 0;
        // The query is only a probe: its three values are dropped, and a display that fails it
        // gets no index.
        if (NvidiaDdcChannel(candidate).GetVcp(kNvBrightness, minimum, maximum, current))
            m_displays.push_back(candidate);
    }
    return static_cast<int>(m_displays.size());
}

bool NvidiaI2CDriver::SetVcpValue(unsigned int index, unsigned char code, unsigned char value) const
{
    // The range check stands first, so m_displays is not read past its end.
    return index < m_displays.size() && NvidiaDdcChannel(m_displays[index]).SetVcp(code, value);
}

bool NvidiaI2CDriver::GetVcpValue(unsigned int index, unsigned char code, unsigned char& minimum,
                                  unsigned char& maximum, unsigned char& current) const
{
    return index < m_displays.size() && NvidiaDdcChannel(m_displays[index]).GetVcp(code, minimum, maximum, current);
}

bool NvidiaI2CDriver::GetMonitorName(unsigned int index, std::string& name) const
{
    NvPhysicalGpuHandle gpu = 0;
    std::uint32_t outputId = 0;
    // The name comes from the EDID, read through the GPU and output instead of a DDC/CI message.
    if (index >= m_displays.size() || !nvRouteOf(m_displays[index], gpu, outputId))
        return false;
    NV_EDID edid;
    edid.version = NV_EDID_VER1;
    if (NvAPI_GPU_GetEDID(gpu, outputId, &edid) != NVAPI_OK)
        return false;
    return GetEdidMonitorName(edid.EDID_Data, sizeof(edid.EDID_Data), name);
}

bool NvidiaI2CDriver::SaveMonitorSettings(unsigned int index) const
{
    return index < m_displays.size() && NvidiaDdcChannel(m_displays[index]).SaveSettings();
}
