#include "kvz_driver/KvzDriverFactory.h"

#include "hwdriver/DriverExports.h"
#include "simulators/PciSimulatedBoardFile.h"
#include "simulators/PciSimulatedKit.h"
#include "sysutil/kvzLogger.h"

#include <cstdlib>
#include <iostream>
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

// A start-up error that stops the board from being used: logged, and on the
// error stream, where a program without a running logger still shows it.
void refuse(const std::string& error)
{
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(L"%S", error.c_str());
    std::cerr << error << "\n";
}

// No card is present on this system: unconfigured, the driver talks to the
// simulated board the file named by KVZ_SIMULATED_BOARD describes, else to
// one of the third generation with a linear probe on connector 0 and a
// convex one on connector 1. A file that cannot be used stops the start-up:
// imaging a board other than the one described would go unnoticed. So does
// a board of another generation than the driver asked for, whose registers
// that driver does not know.
bool configureDefault(Factory& f, int generation)
{
    if (f.configured)
        return true;
    simulators::PciSimulatedBoardFile described({.autoRun = true, .probeCodes = {1, 2, 31}});
    const char* file = std::getenv("KVZ_SIMULATED_BOARD");
    if (file && *file) {
        std::string error;
        if (!described.load(file, error)) {
            refuse(error);
            return false;
        }
        if (generation != 0 && described.config().generation != generation) {
            refuse("Board file " + std::string(file) + ": a board of generation " +
                   std::to_string(described.config().generation) + " is not supported: the driver was asked for " +
                   "generation " + std::to_string(generation));
            return false;
        }
    }
    auto kit = std::make_shared<simulators::PciSimulatedKit>();
    f.defaultBoard = kit->plug(described.config());
    f.defaultBoard->setPhantom(described.phantom());
    // The simulated devices answer by counting the driver's polls, not by
    // time: the hardware's settling waits are not needed, and would only
    // hold up the start-up by seconds.
    build::configure(kit, 0.0);
    f.configured = true;
    return true;
}

} // namespace

KvzDriverBase* newDriver(int generation)
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    f.driver.reset();
    if (!configureDefault(f, generation))
        return nullptr;
    f.driver.reset(build::createDriver(generation));
    return f.driver.get();
}

KvzDriverBase* install(kvz::Released<KvzDriverBase> driver)
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    f.driver.reset();
    if (!configureDefault(f, 0))
        return nullptr;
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
