/*
 * Opens I2C buses and pauses between messages through hooks that can be replaced at run time. The
 * hooks and the device folder share one settings object behind a mutex. openBus and sleep copy
 * what they need under the lock and use it after release, so a slow hook blocks no other thread
 * and may itself call a setter.
 */
#include "platform/I2cBus.h"

#include "platform/I2cDevBus.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace platform::i2c {
namespace {

struct I2cSettings {
    std::mutex lock;
    BusOpener opener;
    Sleeper sleeper;
    std::string deviceFolder = "/dev";
};

I2cSettings& i2cSettings()
{
    // Built on first use, which C++ makes thread-safe, so it is ready even for calls from other
    // static initialisers.
    static I2cSettings settings;
    return settings;
}

} // namespace

std::unique_ptr<I2cBus> openBus(int busNumber)
{
    if (busNumber < 0)
        return nullptr;
    BusOpener opener;
    std::string folder;
    {
        std::lock_guard guard(i2cSettings().lock);
        opener = i2cSettings().opener;
        folder = i2cSettings().deviceFolder;
    }
    // An installed opener decides alone: its null goes to the caller, and the device is not tried.
    if (opener)
        return opener(busNumber);
    // Bus 3 in the default folder opens "/dev/i2c-3".
    auto bus = std::make_unique<I2cDevBus>(folder + "/i2c-" + std::to_string(busNumber));
    if (!bus->isOpen())
        return nullptr;
    return bus;
}

void sleep(unsigned milliseconds)
{
    Sleeper sleeper;
    {
        std::lock_guard guard(i2cSettings().lock);
        sleeper = i2cSettings().sleeper;
    }
    if (sleeper)
        sleeper(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void setBusOpener(BusOpener opener)
{
    std::lock_guard guard(i2cSettings().lock);
    i2cSettings().opener = std::move(opener);
}

void setSleeper(Sleeper sleeper)
{
    std::lock_guard guard(i2cSettings().lock);
    i2cSettings().sleeper = std::move(sleeper);
}

void setDeviceFolder(const std::string& folder)
{
    std::lock_guard guard(i2cSettings().lock);
    i2cSettings().deviceFolder = folder.empty() ? std::string("/dev") : folder;
}

} // namespace platform::i2c
