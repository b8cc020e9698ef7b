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

// No card is present on this system: unconfigured, the driver talks to the
// simulated board the file named by KVZ_SIMULATED_BOARD describes, else to
// one of the third generation with a linear probe on connector 0 and a
// convex one on connector 1. A file that cannot be used is logged and the
// built-in board stands in, so the demonstration still runs.
simulators::PciSimulatedBoardFile describedBoard()
{
    simulators::PciSimulatedBoardFile board({.autoRun = true, .probeCodes = {1, 2, 31}});
    const char* file = std::getenv("KVZ_SIMULATED_BOARD");
    if (!file || !*file)
        return board;
    std::string error;
    if (board.load(file, error))
        return board;
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR,
                            0)(L"%S; the built-in simulated board is used instead", error.c_str());
    // Without a running logger the line above goes nowhere.
    std::wstring folder;
    if (!kvzLogger::getCurrentDirectory(folder))
        std::cerr << error << "; the built-in simulated board is used instead\n";
    return board;
}

void configureDefault(Factory& f)
{
    if (f.configured)
        return;
    auto kit = std::make_shared<simulators::PciSimulatedKit>();
    const simulators::PciSimulatedBoardFile described = describedBoard();
    f.defaultBoard = kit->plug(described.config());
    f.defaultBoard->setPhantom(described.phantom());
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
