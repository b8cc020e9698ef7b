#include "kvz_driver/KvzDriverFactory.h"

#include "hwdriver/DriverExports.h"
#include "simulators/PciSimulatedKit.h"

#include <mutex>

namespace KvzDriverFactory {

namespace build = kvz::KVZ_DRIVER_NAMESPACE;

namespace {

struct Factory {
    std::mutex mutex;
    kvz::Released<KvzDriverBase> driver;
    bool configured = false;
    std::shared_ptr<simulators::PciSimulatedBoard> defaultBoard;
};

Factory& factory()
{
    static Factory instance;
    return instance;
}

// No card is present on this system: unconfigured, the driver talks to a
// simulated board of the third generation with a linear probe on connector
// 0 and a convex one on connector 1.
void configureDefault(Factory& f)
{
    if (f.configured)
        return;
    auto kit = std::make_shared<simulators::PciSimulatedKit>();
    f.defaultBoard = kit->plug(simulators::PciSimulatedBoardConfig{.autoRun = true, .probeCodes = {1, 2, 31}});
    build::configure(kit, 1.0);
    f.configured = true;
}

} // namespace

KvzDriverBase* newDriver(int generation)
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    configureDefault(f);
    f.driver.reset();
    f.driver.reset(build::createDriver(generation));
    return f.driver.get();
}

KvzDriverBase* install(kvz::Released<KvzDriverBase> driver)
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    configureDefault(f);
    f.driver.reset();
    f.driver = std::move(driver);
    return f.driver.get();
}

KvzDriverBase* getInstance()
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    return f.driver.get();
}

void destroyInstance()
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    f.driver.reset();
}

kvz::Released<DmaControllerBase> createDmaController()
{
    return kvz::Released<DmaControllerBase>(build::createDmaController());
}

kvz::Released<kvz::IMemoryLocker> createMemoryLocker(void* kernelHandle, uint32_t cardHandle)
{
    return build::createMemoryLocker(kernelHandle, cardHandle);
}

void configure(std::shared_ptr<platform::PciKit> kit, double waitScale)
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    build::configure(std::move(kit), waitScale);
    f.configured = true;
    f.defaultBoard.reset();
}

std::shared_ptr<simulators::PciSimulatedBoard> defaultBoard()
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    return f.defaultBoard;
}

} // namespace KvzDriverFactory
