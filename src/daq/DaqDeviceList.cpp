#include "daq/DaqDeviceList.h"

#include <algorithm>
#include <new>

namespace daq {

bool DaqDeviceList::attach(const platform::UsbDeviceInfo& info)
{
    std::shared_ptr<DEVICE_CONTEXT> context;
    try {
        context = std::make_shared<DEVICE_CONTEXT>(info);
        std::lock_guard lock(mutex_);
        devices_.push_back(context);
    } catch (const std::bad_alloc&) {
        return false;
    }
    attached_.signal();
    return true;
}

void DaqDeviceList::detach(platform::UsbDeviceHandle handle)
{
    std::shared_ptr<OSEvent> gone;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(devices_.begin(), devices_.end(),
                                     [handle](const auto& context) { return context->handle == handle; });
        if (it == devices_.end())
            return;
        gone = (*it)->event;
        devices_.erase(it);
    }
    gone->wait();
}

int32_t DaqDeviceList::count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(devices_.size());
}

std::shared_ptr<DEVICE_CONTEXT> DaqDeviceList::at(int32_t index) const
{
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= devices_.size())
        return nullptr;
    return devices_[static_cast<size_t>(index)];
}

bool DaqDeviceList::wait(std::chrono::milliseconds timeout)
{
    return attached_.wait(timeout);
}

void DaqDeviceList::clear()
{
    std::lock_guard lock(mutex_);
    devices_.clear();
}

} // namespace daq
