#include "kvz_driver/KvzDriverFactory.h"

#include "hwdriver/DriverExports.h"
#include "simulators/PciSimulatedBoardFile.h"
#include "simulators/PciSimulatedKit.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzLoggerClass.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <new>

namespace KvzDriverFactory {

namespace build = kvz::KVZ_DRIVER_NAMESPACE;

namespace {

// The default board's record of accesses kept: about the newest 8 MB of it.
constexpr size_t kDefaultBoardTraceEntries = size_t{1} << 18;

// What a factory left to the process's end keeps at its destruction.
KvzDriverBase* keptDriver = nullptr;

struct Factory {
    std::mutex mutex;
    kvz::Released<KvzDriverBase> driver;
    bool configured = false;
    std::shared_ptr<simulators::PciSimulatedBoard> defaultBoard;
    // The file the default board was described by; empty for the built-in one.
    std::string boardFile;
    // The default board follows KVZ_SIMULATED_BOARD, read at each new
    // driver; a kit configured by the caller stays whatever it says.
    bool fromEnvironment = false;
    // Set by leaveToProcessEnd without the mutex, which the exiting thread
    // may hold for good while another thread still reads the driver: the
    // driver and the board stay where they are, and are not destroyed.
    std::atomic<bool> left{false};

    Factory() = default;
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;
    ~Factory()
    {
        if (!left.load())
            return;
        // Kept where the process's end finds them, without allocating: the
        // exiting thread may hold the allocator's lock.
        keptDriver = driver.release();
        alignas(std::shared_ptr<simulators::PciSimulatedBoard>) static unsigned char
            keptBoard[sizeof(std::shared_ptr<simulators::PciSimulatedBoard>)];
        new (keptBoard) std::shared_ptr<simulators::PciSimulatedBoard>(std::move(defaultBoard));
    }
    // Under the mutex: the driver goes, unless it is left to the process's end.
    void dropDriver()
    {
        if (left.load())
            (void)driver.release();
        else
            driver.reset();
    }
};

Factory& factory()
{
    static Factory instance;
    return instance;
}

// A start-up error that stops the board from being used: logged, or on the
// error stream when no logger runs to show it (once, not both).
void refuse(const std::string& error)
{
    if (kvzLoggerClass::isRunning())
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(L"%S", error.c_str());
    else
        std::cerr << error << "\n";
}

// No card is present on this system: unconfigured, the driver talks to the
// simulated board the file named by KVZ_SIMULATED_BOARD describes, else to
// one of the third generation with a linear probe on connector 0 and a
// convex one on connector 1. A file that cannot be used stops the start-up:
// imaging a board other than the one described would go unnoticed.
bool configureDefault(Factory& f)
{
    const char* file = std::getenv("KVZ_SIMULATED_BOARD");
    // A program that starts again with the variable changed images the
    // board it now names, not the first one; the board it had stays while
    // the variable names it still.
    if (f.configured && f.fromEnvironment && !f.driver && f.boardFile != (file ? file : ""))
        f.configured = false;
    if (f.configured)
        return true;
    simulators::PciSimulatedBoardFile described({.autoRun = true, .probeCodes = {1, 2, 31}});
    if (file && *file) {
        std::string error;
        if (!described.load(file, error)) {
            refuse(error);
            return false;
        }
        f.boardFile = file;
    }
    auto kit = std::make_shared<simulators::PciSimulatedKit>();
    f.defaultBoard = kit->plug(described.config());
    f.defaultBoard->setPhantom(described.phantom());
    // Nobody but a test that holds the board reads its record of accesses,
    // and each table load adds to it: a program that switches modes for
    // hours keeps only the newest.
    f.defaultBoard->limitTrace(kDefaultBoardTraceEntries);
    // The simulated devices answer by counting the driver's polls, not by
    // time: the hardware's settling waits are not needed, and would only
    // hold up the start-up by seconds.
    build::configure(kit, 0.0);
    f.configured = true;
    f.fromEnvironment = true;
    return true;
}

// "Board file x: " for a board a file described, else "The simulated board: ".
std::string boardName(const Factory& f)
{
    return f.boardFile.empty() ? std::string("The simulated board: ") : "Board file " + f.boardFile + ": ";
}

// The generations whose simulated board images end to end. A board of the
// second generation starts and acquires, but its lines come out without
// echoes: it is refused as such rather than imaged black.
bool imagesEndToEnd(int generation)
{
    return generation == 3 || generation == 4;
}

// A driver of one generation does not know the registers of another: the
// default board takes only a driver of its own generation, and one that
// does not image is refused as such. A refused board is let go: the next
// driver asked for starts from its file again.
bool servesDefaultBoard(Factory& f, int generation, bool served)
{
    if (!f.defaultBoard)
        return true;
    const int own = f.defaultBoard->config().generation;
    if (served && generation == own && imagesEndToEnd(own))
        return true;
    refuse(boardName(f) + "a board of generation " + std::to_string(own) +
           (generation == own ? " is not supported: the simulated board images as generations 3 and 4"
                              : " cannot be driven as one of generation " + std::to_string(generation)));
    f.defaultBoard.reset();
    f.boardFile.clear();
    f.configured = false;
    return false;
}

} // namespace

KvzDriverBase* newDriver(int generation)
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    f.dropDriver();
    if (!configureDefault(f))
        return nullptr;
    // The default board's record of the driver's accesses is read by
    // nobody but a test that holds the board; a program that starts again
    // and again would keep every start-up's record for its whole life.
    if (f.fromEnvironment && f.defaultBoard)
        f.defaultBoard->clearTrace();
    kvz::Released<KvzDriverBase> driver(build::createDriver(generation));
    if (!servesDefaultBoard(f, generation, driver != nullptr))
        return nullptr;
    f.driver = std::move(driver);
    return f.driver.get();
}

int boardGeneration()
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    if (!configureDefault(f))
        return -1;
    return f.defaultBoard ? f.defaultBoard->config().generation : 0;
}

KvzDriverBase* install(kvz::Released<KvzDriverBase> driver)
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    f.dropDriver();
    if (!configureDefault(f))
        return nullptr;
    f.driver = std::move(driver);
    return f.driver.get();
}

KvzDriverBase* getInstance()
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    return f.left.load() ? nullptr : f.driver.get();
}

void destroyInstance()
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    f.dropDriver();
}

void leaveToProcessEnd()
{
    factory().left = true;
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
    f.fromEnvironment = false;
    f.defaultBoard.reset();
    f.boardFile.clear();
}

std::shared_ptr<simulators::PciSimulatedBoard> defaultBoard()
{
    auto& f = factory();
    std::lock_guard lock(f.mutex);
    return f.defaultBoard;
}

} // namespace KvzDriverFactory
