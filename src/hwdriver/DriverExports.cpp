#include "hwdriver/DriverExports.h"

#include "hwdriver/DmaController.h"
#include "hwdriver/WinDriverLocker.h"

#include "hwdriver/HwDriverLibrary.h"
#include "hwdriver/KvzDriver_v4.h"

namespace kvz::KVZ_DRIVER_NAMESPACE {

KvzDriverBase* createDriver(int generation)
{
    switch (generation) {
    case 2: return new KvzDriver_v2();
    case 3: return new KvzDriver_v3();
    case 4: return new KvzDriver_v4();
    default: return nullptr;
    }
}

DmaControllerBase* createDmaController()
{
    return new DmaController();
}

Released<IMemoryLocker> createMemoryLocker(void* kernelHandle, uint32_t cardHandle)
{
    return Released<IMemoryLocker>(new WinDriverLocker(kernelHandle, cardHandle));
}

void configure(std::shared_ptr<platform::PciKit> kit, double waitScale)
{
    HwDriverLibrary::instance().configure(std::move(kit), waitScale);
}

} // namespace kvz::KVZ_DRIVER_NAMESPACE
