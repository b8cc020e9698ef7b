#include "hwdriver/FreeWDDMA.h"

#include "hwdriver/DriverBuild.h"
#include "sysutil/kvzLogger.h"

#include <memory>

namespace kvz {

void FreeWDDMA::operator()(WinDriverDmaRecord* record) const
{
    if (!record)
        return;
    const std::unique_ptr<WinDriverDmaRecord> owned(record);
    const uint32_t status = sendDmaRequest(kernelHandle_, DriverBuild::kDmaUnlockCode, *record);
    if (status != 0)
        kvzLogger::kvzLogHelper(__FILE__, "FreeWDDMA", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Unable to unlock the DMA memory. errorcode = %d", static_cast<int>(status));
}

} // namespace kvz
