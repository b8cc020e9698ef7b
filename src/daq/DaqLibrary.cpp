#include "daq/DaqLibrary.h"

#include "platform/UsbKitLibusb.h"

#include <thread>

namespace daq {

DaqLibrary& DaqLibrary::instance()
{
    static DaqLibrary library;
    return library;
}

DaqLibrary::DaqLibrary()
{
    for (auto& slot : slots_)
        slot = std::make_unique<DaqSlot>();
}

DaqLibrary::~DaqLibrary() = default;

void DaqLibrary::configure(std::shared_ptr<platform::UsbKit> kit, std::chrono::milliseconds settleTime,
                           double waitScale)
{
    waitScale_ = waitScale;
    for (auto& slot : slots_)
        slot.reset();
    driver_.reset();
    if (!kit)
        kit = std::make_shared<platform::UsbKitLibusb>();
    driver_ = std::make_unique<DaqDriver>(std::move(kit), settleTime);
    for (auto& slot : slots_)
        slot = std::make_unique<DaqSlot>();
    std::lock_guard lock(mutex_);
    lastError_.clear();
    folder_.clear();
}

void DaqLibrary::pause(std::chrono::milliseconds duration) const
{
    const auto scaled = std::chrono::duration<double, std::milli>(duration) * waitScale_.load();
    if (scaled.count() > 0)
        std::this_thread::sleep_for(scaled);
}

DaqDriver& DaqLibrary::driver()
{
    if (!driver_)
        driver_ = std::make_unique<DaqDriver>(std::make_shared<platform::UsbKitLibusb>());
    return *driver_;
}

DaqSlot* DaqLibrary::slot(int32_t device)
{
    if (device < 0 || device >= kSlots)
        return nullptr;
    return slots_[static_cast<size_t>(device)].get();
}

void DaqLibrary::appendError(std::string_view text)
{
    std::lock_guard lock(mutex_);
    lastError_ += text;
}

bool DaqLibrary::check(bool ok, std::string_view text)
{
    if (!ok)
        appendError(text);
    return ok;
}

void DaqLibrary::setError(std::string_view text)
{
    std::lock_guard lock(mutex_);
    lastError_ = text;
}

void DaqLibrary::clearError()
{
    std::lock_guard lock(mutex_);
    lastError_.clear();
}

std::string DaqLibrary::lastError() const
{
    std::lock_guard lock(mutex_);
    return lastError_;
}

void DaqLibrary::setFirmwareFolder(std::string folder)
{
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
}

std::string DaqLibrary::firmwareFolder() const
{
    std::lock_guard lock(mutex_);
    return folder_;
}

} // namespace daq
