#pragma once

#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedKit.h"

#include <memory>

// A current driver of the given configuration on a simulated card, released
// at the end of the scope.
class SimulatedDriver {
public:
    SimulatedDriver(int pciVersion, int moduleVersion, int channelCount)
    {
        KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
        m_driver = KvzDriverFactory::newDriver(pciVersion);
        if (m_driver)
            m_driver->setHardwareConfig(pciVersion, moduleVersion, channelCount);
    }
    ~SimulatedDriver() { KvzDriverFactory::destroyInstance(); }
    SimulatedDriver(const SimulatedDriver&) = delete;
    SimulatedDriver& operator=(const SimulatedDriver&) = delete;

    KvzDriverBase* get() const { return m_driver; }

private:
    KvzDriverBase* m_driver = nullptr;
};
