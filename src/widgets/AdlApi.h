#pragma once

#include "platform/AdlLibrary.h"

// The AMD display library functions the AMD monitor driver uses; all null
// when the library is missing. ADL_Main_Control_Create being there is the
// sign that the library is usable. Creating the record starts the library
// (connected adapters only); destroying it stops the library.
class AdlApi {
public:
    AdlApi();
    ~AdlApi();
    AdlApi(const AdlApi&) = delete;
    AdlApi& operator=(const AdlApi&) = delete;

    decltype(&::ADL_Main_Control_Create) ADL_Main_Control_Create = nullptr;
    decltype(&::ADL_Main_Control_Destroy) ADL_Main_Control_Destroy = nullptr;
    decltype(&::ADL_Adapter_NumberOfAdapters_Get) ADL_Adapter_NumberOfAdapters_Get = nullptr;
    decltype(&::ADL_Adapter_AdapterInfo_Get) ADL_Adapter_AdapterInfo_Get = nullptr;
    decltype(&::ADL_Display_EdidData_Get) ADL_Display_EdidData_Get = nullptr;
    decltype(&::ADL_Display_DisplayInfo_Get) ADL_Display_DisplayInfo_Get = nullptr;
    decltype(&::ADL_Display_DDCBlockAccess_Get) ADL_Display_DDCBlockAccess_Get = nullptr;
};
