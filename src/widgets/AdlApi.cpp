#include "widgets/AdlApi.h"

#include "platform/DrmConnectors.h"

#include <cstdlib>

namespace {
// The library hands out display lists in memory from this allocator; the
// driver releases them with free.
void* adlAllocate(int size)
{
    return size > 0 ? std::malloc(static_cast<std::size_t>(size)) : nullptr;
}
} // namespace

AdlApi::AdlApi()
{
    // The library is there when the machine has an AMD card.
    if (platform::drm::listConnectors(platform::drm::kVendorAmd).empty())
        return;
    ADL_Main_Control_Create = &::ADL_Main_Control_Create;
    ADL_Main_Control_Destroy = &::ADL_Main_Control_Destroy;
    ADL_Adapter_NumberOfAdapters_Get = &::ADL_Adapter_NumberOfAdapters_Get;
    ADL_Adapter_AdapterInfo_Get = &::ADL_Adapter_AdapterInfo_Get;
    ADL_Display_EdidData_Get = &::ADL_Display_EdidData_Get;
    ADL_Display_DisplayInfo_Get = &::ADL_Display_DisplayInfo_Get;
    ADL_Display_DDCBlockAccess_Get = &::ADL_Display_DDCBlockAccess_Get;
    ADL_Main_Control_Create(&adlAllocate, 1);
}

AdlApi::~AdlApi()
{
    if (ADL_Main_Control_Destroy)
        ADL_Main_Control_Destroy();
}
