#pragma once

#include <cstdint>

// The AMD display library functions that the monitor drivers use, over the
// DRM connectors of AMD cards (PCI vendor 0x1002) and their DDC buses. As
// the vendor's library does, it reports one adapter per output of a card and
// lists every display of the card under each of them; a display is known by
// its card and connector.
inline constexpr int ADL_OK = 0;
inline constexpr int ADL_ERR = -1;
inline constexpr int ADL_ERR_NOT_INIT = -2;
inline constexpr int ADL_ERR_INVALID_PARAM = -3;
inline constexpr int ADL_ERR_NULL_POINTER = -9;

inline constexpr int ADL_DISPLAY_DISPLAYINFO_DISPLAYCONNECTED = 0x1;
inline constexpr int ADL_DISPLAY_DISPLAYINFO_DISPLAYMAPPED = 0x2;

using ADL_MAIN_MALLOC_CALLBACK = void* (*)(int size);

struct AdapterInfo {
    std::int32_t iSize = 0;
    std::int32_t iAdapterIndex = 0;
    std::int32_t iBusNumber = 0; // the DRM card number
    std::int32_t iVendorID = 0;
    char strAdapterName[256] = {};
    std::uint8_t reserved[1572 - 16 - 256] = {};
};
static_assert(sizeof(AdapterInfo) == 1572);

struct ADLDisplayID {
    std::int32_t iDisplayLogicalIndex = 0;
    std::int32_t iDisplayPhysicalIndex = 0;
    std::int32_t iDisplayLogicalAdapterIndex = 0;
    std::int32_t iDisplayPhysicalAdapterIndex = 0;
};

struct ADLDisplayInfo {
    ADLDisplayID displayID;
    std::int32_t iDisplayControllerIndex = 0;
    char strDisplayName[256] = {};
    char strDisplayManufacturerName[256] = {};
    std::int32_t iDisplayType = 0;
    std::int32_t iDisplayOutputType = 0;
    std::int32_t iDisplayConnector = 0;
    std::int32_t iDisplayInfoMask = 0;
    std::int32_t iDisplayInfoValue = 0;
};
static_assert(sizeof(ADLDisplayInfo) == 552);

struct ADLDisplayEDIDData {
    std::int32_t iSize = 0;
    std::int32_t iFlag = 0;
    std::int32_t iEDIDSize = 0;
    std::int32_t iBlockIndex = 0;
    char cEDIDData[256] = {};
    std::int32_t iReserved[4] = {};
};
static_assert(sizeof(ADLDisplayEDIDData) == 288);

int ADL_Main_Control_Create(ADL_MAIN_MALLOC_CALLBACK callback, int connectedAdaptersOnly);
int ADL_Main_Control_Destroy();
int ADL_Adapter_NumberOfAdapters_Get(int* count);
// info: room for the number of adapters, size its size in bytes.
int ADL_Adapter_AdapterInfo_Get(AdapterInfo* info, int size);
// The list is allocated with the callback given to ADL_Main_Control_Create.
int ADL_Display_DisplayInfo_Get(int adapterIndex, int* count, ADLDisplayInfo** list, int forceDetect);
int ADL_Display_EdidData_Get(int adapterIndex, int displayIndex, ADLDisplayEDIDData* data);
// sendBuffer[0] is the device address (8-bit form); the rest is written.
// With a receive buffer, *receiveLength bytes are then read from it.
int ADL_Display_DDCBlockAccess_Get(int adapterIndex, int displayIndex, int option, int commandIndex, int sendLength,
                                   char* sendBuffer, int* receiveLength, char* receiveBuffer);
