#include "platform/NvApi.h"

#include "platform/DrmConnectors.h"
#include "platform/I2cBus.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Handles carry the card and the connector so that no table has to outlive
// an enumeration: display = (card + 1) << 8 | (index + 1), GPU = card + 1.
constexpr std::uint32_t kNvConnectorBits = 8;
constexpr int kNvMaxConnectorsPerCard = 32; // an output id is one bit of 32

std::mutex& nvLock()
{
    static std::mutex lock;
    return lock;
}

int& nvUsers()
{
    static int users = 0;
    return users;
}

bool nvInitialized()
{
    std::lock_guard guard(nvLock());
    return nvUsers() > 0;
}

std::vector<platform::DrmConnector> nvConnectors()
{
    return platform::drm::listConnectors(platform::drm::kVendorNvidia);
}

std::optional<platform::DrmConnector> nvConnectorOf(NvDisplayHandle display)
{
    const int card = static_cast<int>(display >> kNvConnectorBits) - 1;
    const int index = static_cast<int>(display & ((1u << kNvConnectorBits) - 1)) - 1;
    for (auto& connector : nvConnectors())
        if (connector.card == card && connector.indexInCard == index && connector.connected)
            return connector;
    return std::nullopt;
}

std::optional<platform::DrmConnector> nvConnectorOf(NvPhysicalGpuHandle gpu, std::uint32_t outputId)
{
    const int card = static_cast<int>(gpu) - 1;
    for (auto& connector : nvConnectors())
        if (connector.card == card && connector.indexInCard < kNvMaxConnectorsPerCard &&
            outputId == (1u << connector.indexInCard))
            return connector;
    return std::nullopt;
}

NvAPI_Status nvTransfer(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info, bool reading)
{
    if (!nvInitialized())
        return NVAPI_API_NOT_INITIALIZED;
    if (!info || info->version != NV_I2C_INFO_VER1 || !info->pbData || info->cbSize == 0 ||
        (info->regAddrSize > 0 && !info->pbI2cRegAddress) || info->regAddrSize > 16)
        return NVAPI_INVALID_ARGUMENT;
    const auto connector = nvConnectorOf(gpu, info->displayMask);
    if (!connector || !info->bIsDDCPort)
        return NVAPI_INVALID_ARGUMENT;
    auto bus = platform::i2c::openBus(connector->i2cBus);
    if (!bus)
        return NVAPI_ERROR;
    const std::uint8_t address = info->i2cDevAddress >> 1;
    if (reading)
        return bus->read(address, info->pbData, info->cbSize) ? NVAPI_OK : NVAPI_ERROR;
    std::vector<std::uint8_t> message(info->pbI2cRegAddress, info->pbI2cRegAddress + info->regAddrSize);
    message.insert(message.end(), info->pbData, info->pbData + info->cbSize);
    return bus->write(address, message.data(), message.size()) ? NVAPI_OK : NVAPI_ERROR;
}

} // namespace

NvAPI_Status NvAPI_Initialize()
{
    if (nvConnectors().empty())
        return NVAPI_NVIDIA_DEVICE_NOT_FOUND;
    std::lock_guard guard(nvLock());
    ++nvUsers();
    return NVAPI_OK;
}

NvAPI_Status NvAPI_Unload()
{
    std::lock_guard guard(nvLock());
    if (nvUsers() == 0)
        return NVAPI_API_NOT_INITIALIZED;
    --nvUsers();
    return NVAPI_OK;
}

NvAPI_Status NvAPI_EnumNvidiaDisplayHandle(std::uint32_t thisEnum, NvDisplayHandle* handle)
{
    if (!nvInitialized())
        return NVAPI_API_NOT_INITIALIZED;
    if (!handle)
        return NVAPI_INVALID_ARGUMENT;
    std::uint32_t seen = 0;
    for (auto& connector : nvConnectors()) {
        if (!connector.connected || connector.indexInCard >= kNvMaxConnectorsPerCard)
            continue;
        if (seen++ == thisEnum) {
            *handle = (static_cast<std::uint32_t>(connector.card + 1) << kNvConnectorBits) |
                      static_cast<std::uint32_t>(connector.indexInCard + 1);
            return NVAPI_OK;
        }
    }
    return NVAPI_END_ENUMERATION;
}

NvAPI_Status NvAPI_GetPhysicalGPUsFromDisplay(NvDisplayHandle display, NvPhysicalGpuHandle* gpus,
                                             std::uint32_t* gpuCount)
{
    if (!nvInitialized())
        return NVAPI_API_NOT_INITIALIZED;
    const auto connector = nvConnectorOf(display);
    if (!gpus || !gpuCount || !connector)
        return NVAPI_INVALID_ARGUMENT;
    gpus[0] = static_cast<NvPhysicalGpuHandle>(connector->card + 1);
    *gpuCount = 1;
    return NVAPI_OK;
}

NvAPI_Status NvAPI_GetAssociatedDisplayOutputId(NvDisplayHandle display, std::uint32_t* outputId)
{
    if (!nvInitialized())
        return NVAPI_API_NOT_INITIALIZED;
    const auto connector = nvConnectorOf(display);
    if (!outputId || !connector)
        return NVAPI_INVALID_ARGUMENT;
    *outputId = 1u << connector->indexInCard;
    return NVAPI_OK;
}

NvAPI_Status NvAPI_I2CWrite(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info)
{
    return nvTransfer(gpu, info, false);
}

NvAPI_Status NvAPI_I2CRead(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info)
{
    return nvTransfer(gpu, info, true);
}

NvAPI_Status NvAPI_GPU_GetEDID(NvPhysicalGpuHandle gpu, std::uint32_t outputId, NV_EDID* edid)
{
    if (!nvInitialized())
        return NVAPI_API_NOT_INITIALIZED;
    if (!edid || edid->version != NV_EDID_VER1)
        return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    const auto connector = nvConnectorOf(gpu, outputId);
    if (!connector || connector->edid.empty())
        return NVAPI_ERROR;
    const std::size_t size = std::min(connector->edid.size(), sizeof(edid->EDID_Data));
    std::copy_n(connector->edid.begin(), size, edid->EDID_Data);
    return NVAPI_OK;
}
