#include "daq/DaqDriver.h"

#include "daq/FirmwareLoader.h"

#include <algorithm>

namespace daq {

namespace {

constexpr uint16_t kVendor = 0x04B4;
constexpr uint16_t kProductV10 = 0x1004;
constexpr uint16_t kProductV11 = 0x1006;
constexpr uint16_t kProductV10NoFirmware = 0x0082;
constexpr uint16_t kProductV11NoFirmware = 0x0083;

bool firmwareRunning(uint16_t product)
{
    return product == kProductV10 || product == kProductV11;
}

} // namespace

DaqDriver::DaqDriver(std::shared_ptr<platform::UsbKit> kit, std::chrono::milliseconds settleTime)
    : kit_(std::move(kit)), settleTime_(settleTime)
{
}

DaqDriver::~DaqDriver()
{
    close();
}

void DaqDriver::close()
{
    kit_->stop();
    open_ = false;
    if (list_)
        list_->clear();
    list_.reset();
}

uint32_t DaqDriver::open(const std::string& firmwareFolder)
{
    auto list = std::make_shared<DaqDeviceList>();
    close();
    list_ = list;
    const std::vector<platform::UsbMatch> matches = {
        {kVendor, kProductV10}, {kVendor, kProductV11}, {kVendor, kProductV10NoFirmware}, {kVendor, kProductV11NoFirmware}};
    platform::UsbKitEvents events;
    events.attach = [list](const platform::UsbDeviceInfo& info) { return list->attach(info); };
    events.detach = [list](platform::UsbDeviceHandle handle) { list->detach(handle); };
    const uint32_t status = kit_->start(matches, std::move(events));
    if (status != platform::kUsbSuccess)
        return status;
    open_ = true;

    settle(0);
    bool loaded = false;
    // Boxes that come back after their load are not visited again.
    int32_t count = list_->count();
    for (int32_t i = 0; i < count;) {
        if (!needsFirmware(i)) {
            ++i;
            continue;
        }
        if (!loadFirmware(i, firmwareFolder))
            return kStatusFirmwareLoadFailed;
        loaded = true;
        --count;
    }
    if (loaded)
        settle(list_->count());
    return platform::kUsbSuccess;
}

// Takes no lasting hold on the box: the load's detach waits for every hold.
bool DaqDriver::needsFirmware(int32_t index) const
{
    const std::shared_ptr<DEVICE_CONTEXT> context = list_->at(index);
    return context && !firmwareRunning(context->productId);
}

// Boxes come one after another; the list is complete once none arrived
// within the settling time. An arrival signalled while the count was being
// read is waited out too, so that a box reported back-to-back with the
// previous one is not left out.
void DaqDriver::settle(int32_t previous)
{
    for (;;) {
        kit_->waitForKnownEvents();
        const bool arrived = list_->wait(settleTime_);
        const int32_t now = list_->count();
        if (now <= previous && !arrived)
            return;
        previous = std::max(previous, now);
    }
}

// After its firmware starts, the controller leaves the bus and comes back
// with its working identifier: the box is dropped from the list at once, and
// its comeback is an ordinary attach.
bool DaqDriver::loadFirmware(int32_t index, const std::string& firmwareFolder)
{
    platform::UsbDeviceHandle handle = 0;
    {
        const std::shared_ptr<DEVICE_CONTEXT> context = list_->at(index);
        if (!context)
            return true;
        handle = context->handle;
        const char* version = context->productId == kProductV10NoFirmware ? "/1.0/cypress.hex" : "/1.1/cypress.hex";
        FirmwareLoader loader(*kit_, handle);
        const bool ok = loader.load(firmwareFolder + version);
        loaderMessage_ = loader.message();
        if (!ok)
            return false;
    }
    list_->detach(handle);
    return true;
}

int32_t DaqDriver::count() const
{
    return open_ ? list_->count() : -1;
}

DaqDevice DaqDriver::device(int32_t i) const
{
    if (!open_)
        return {};
    const std::shared_ptr<DEVICE_CONTEXT> context = list_->at(i);
    return context ? DaqDevice(context, kit_) : DaqDevice();
}

int32_t DaqDriver::wait(std::chrono::milliseconds timeout)
{
    if (!open_)
        return -1;
    return list_->wait(timeout) ? 1 : 0;
}

} // namespace daq
