#pragma once

#include <cstdint>

// The NVIDIA GPU interface that the monitor drivers use, over the DRM
// connectors of NVIDIA cards (PCI vendor 0x10de) and their DDC buses. A
// display handle is a connected connector; its GPU is the card and its output
// id the connector's bit within the card.
using NvAPI_Status = std::int32_t;
using NvDisplayHandle = std::uint32_t;
using NvPhysicalGpuHandle = std::uint32_t;

inline constexpr NvAPI_Status NVAPI_OK = 0;
inline constexpr NvAPI_Status NVAPI_ERROR = -1;
inline constexpr NvAPI_Status NVAPI_API_NOT_INITIALIZED = -4;
inline constexpr NvAPI_Status NVAPI_INVALID_ARGUMENT = -5;
inline constexpr NvAPI_Status NVAPI_NVIDIA_DEVICE_NOT_FOUND = -6;
inline constexpr NvAPI_Status NVAPI_END_ENUMERATION = -7;
inline constexpr NvAPI_Status NVAPI_INCOMPATIBLE_STRUCT_VERSION = -9;

inline constexpr int NVAPI_MAX_PHYSICAL_GPUS = 64;

// One I2C transfer. The bus sees i2cDevAddress (8-bit form), then the
// register bytes (writes only), then the data.
struct NV_I2C_INFO {
    std::uint32_t version = 0;
    std::uint32_t displayMask = 0;
    std::uint8_t bIsDDCPort = 0;
    std::uint8_t i2cDevAddress = 0;
    std::uint8_t* pbI2cRegAddress = nullptr;
    std::uint32_t regAddrSize = 0;
    std::uint8_t* pbData = nullptr;
    std::uint32_t cbSize = 0;
    std::uint32_t i2cSpeed = 0;
};
inline constexpr std::uint32_t NV_I2C_INFO_VER1 = 0x10020;

struct NV_EDID {
    std::uint32_t version = 0;
    std::uint8_t EDID_Data[256] = {};
};
inline constexpr std::uint32_t NV_EDID_VER1 = 0x10104;

// Succeeds only when an NVIDIA card is present.
NvAPI_Status NvAPI_Initialize();
NvAPI_Status NvAPI_Unload();
// The i-th connected display; NVAPI_END_ENUMERATION past the last one.
NvAPI_Status NvAPI_EnumNvidiaDisplayHandle(std::uint32_t thisEnum, NvDisplayHandle* handle);
// gpus must have room for NVAPI_MAX_PHYSICAL_GPUS handles.
NvAPI_Status NvAPI_GetPhysicalGPUsFromDisplay(NvDisplayHandle display, NvPhysicalGpuHandle* gpus,
                                             std::uint32_t* gpuCount);
NvAPI_Status NvAPI_GetAssociatedDisplayOutputId(NvDisplayHandle display, std::uint32_t* outputId);
NvAPI_Status NvAPI_I2CWrite(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info);
NvAPI_Status NvAPI_I2CRead(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info);
NvAPI_Status NvAPI_GPU_GetEDID(NvPhysicalGpuHandle gpu, std::uint32_t outputId, NV_EDID* edid);
