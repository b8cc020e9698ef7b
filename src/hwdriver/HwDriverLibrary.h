#pragma once

#include "platform/PciKit.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

// The state the driver objects of one build share: the PCI kit through which
// they reach the card, and the share of every hardware wait that is really
// waited (1: all of it; tests wait none).
class HwDriverLibrary {
public:
    static HwDriverLibrary& instance();

    // A null kit leaves the build without a card (no kernel driver).
    void configure(std::shared_ptr<platform::PciKit> kit, double waitScale);
    std::shared_ptr<platform::PciKit> kit() const;

    // Tells the kit of the wait, then sleeps the nominal time times the scale;
    // a zero wait only yields.
    void pause(std::chrono::microseconds nominal) const;

private:
    HwDriverLibrary() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<platform::PciKit> kit_;
    std::atomic<double> waitScale_{1.0};
};
