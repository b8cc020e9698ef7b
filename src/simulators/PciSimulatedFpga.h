#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>
#include <map>
#include <vector>

namespace simulators {

// The FPGAs' configuration: a program-register bit that rises alone starts
// a fresh stream for its FPGA (a load), and while it stays high the configuration port shifts
// bit 0 of every write into that stream, bit 7 of a byte first. What the
// receive firmware reports (its identifier, its configuration byte and
// "loaded") shows only once its stream arrived.
class PciSimulatedFpga : public PciSimulatedDevice {
public:
    static constexpr uint32_t kPci = 1;
    static constexpr uint32_t kTransmitMaster = 4;
    static constexpr uint32_t kTransmitSlave = 8;
    static constexpr uint32_t kReceive = 16;
    static constexpr uint32_t kPreprocessing = 32;

    explicit PciSimulatedFpga(int32_t generation) : generation_(generation) {}

    void program(uint32_t value);
    void configBit(uint32_t value);

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // The whole bytes of the last stream of an FPGA (empty when none came).
    std::vector<uint8_t> stream(uint32_t fpgaBit) const;
    // How many loads of an FPGA started.
    uint32_t loads(uint32_t fpgaBit) const;
    // The transmit master's check fails after each of its first n loads.
    void failTransmitMasterLoads(uint32_t n) { failingMasterLoads_ = n; }
    bool transmitMasterFailing() const;
    void setReceiveIdentity(uint32_t firmwareId, uint32_t configuration);
    // A receive board that never reports itself loaded.
    void withholdReceiveLoaded(bool withhold) { withholdLoaded_ = withhold; }
    bool receiveLoaded() const { return loads(kReceive) > 0; }
    uint32_t receiveConfiguration() const { return configuration_; }

private:
    struct Stream {
        std::vector<uint8_t> bytes;
        uint32_t partial = 0;
        int bits = 0;
    };

    int32_t generation_;
    uint32_t program_ = 0;
    uint32_t current_ = 0;
    std::map<uint32_t, Stream> streams_;
    std::map<uint32_t, uint32_t> loads_;
    uint32_t failingMasterLoads_ = 0;
    uint32_t firmwareId_ = 1;
    uint32_t configuration_ = 0;
    bool withholdLoaded_ = false;
};

} // namespace simulators
