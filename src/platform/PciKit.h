#pragma once

#include "platform/UsbKit.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform {

// Opaque handles; 0 never names a kernel driver or a card.
using PciKernelHandle = uint64_t;
using PciCardHandle = uint64_t;

struct PciSlot {
    uint32_t bus = 0;
    uint32_t slot = 0;
    uint32_t function = 0;
};

// The PCI services the beamforming card needs: the kernel driver's device,
// which is probed before a card is opened and takes the control requests for
// memory locking, and the card library of the card's bridge (counting and
// opening cards, the bridge's local configuration registers, 32-bit access to
// the card's local address space 2). Calls answer the statuses of UsbKit
// (kUsbSuccess, else a failure with a text from UsbKit::statusText).
class PciKit {
public:
    virtual ~PciKit() = default;

    // Kernel driver.
    virtual uint32_t openKernelDriver(PciKernelHandle& handle) = 0;
    virtual void closeKernelDriver(PciKernelHandle handle) = 0;
    // One control request with its record, which the kernel driver may fill;
    // the answer is the request's status. The DMA records keep a host address
    // in a 32-bit field, too narrow for a pointer of this 64-bit process: the
    // full address travels beside the record in hostAddress (the buffer to
    // lock on input, the mapping of a new kernel buffer on output); the field
    // holds its low half.
    virtual uint32_t controlRequest(PciKernelHandle handle, uint32_t code, void* record, size_t size,
                                    void*& hostAddress) = 0;

    // Card library.
    virtual uint32_t countCards(uint16_t vendorId, uint16_t deviceId, uint32_t& count) = 0;
    // Opening locks the card's resources and maps its address spaces.
    virtual uint32_t openCard(uint16_t vendorId, uint16_t deviceId, uint32_t index, uint32_t options,
                              PciCardHandle& card) = 0;
    virtual uint32_t closeCard(PciCardHandle card) = 0;
    virtual uint32_t cardSlot(PciCardHandle card, PciSlot& slot) = 0;
    // The handle under which the card is registered with the kernel driver,
    // and the kernel driver handle the card library opened for it.
    virtual uint32_t cardRegistration(PciCardHandle card, uint32_t& registration, PciKernelHandle& kernel) = 0;

    // The bridge's local configuration registers, by byte offset.
    virtual uint32_t readConfig(PciCardHandle card, uint32_t offset, uint32_t& value) = 0;
    virtual uint32_t writeConfig(PciCardHandle card, uint32_t offset, uint32_t value) = 0;

    // Address space 2, by byte offset.
    virtual uint32_t readWord(PciCardHandle card, uint32_t offset, uint32_t& value) = 0;
    virtual uint32_t writeWord(PciCardHandle card, uint32_t offset, uint32_t value) = 0;
    virtual uint32_t readBlock(PciCardHandle card, uint32_t offset, uint32_t* words, size_t count) = 0;
    virtual uint32_t writeBlock(PciCardHandle card, uint32_t offset, const uint32_t* words, size_t count) = 0;

    // Told of every wait the driver makes for the hardware, with its nominal
    // length, before the driver sleeps.
    virtual void waited(std::chrono::microseconds nominal) { (void)nominal; }
};

} // namespace platform
