#include "hwdriver/HwDriverLibrary.h"

#include <thread>

HwDriverLibrary& HwDriverLibrary::instance()
{
    static HwDriverLibrary library;
    return library;
}

void HwDriverLibrary::configure(std::shared_ptr<platform::PciKit> kit, double waitScale)
{
    std::lock_guard lock(mutex_);
    kit_ = std::move(kit);
    waitScale_ = waitScale;
}

std::shared_ptr<platform::PciKit> HwDriverLibrary::kit() const
{
    std::lock_guard lock(mutex_);
    return kit_;
}

void HwDriverLibrary::pause(std::chrono::microseconds nominal) const
{
    if (nominal.count() <= 0) {
        std::this_thread::yield();
        return;
    }
    if (const auto current = kit())
        current->waited(nominal);
    const auto scaled = std::chrono::duration<double, std::micro>(nominal) * waitScale_.load();
    if (scaled.count() > 0)
        std::this_thread::sleep_for(scaled);
}
