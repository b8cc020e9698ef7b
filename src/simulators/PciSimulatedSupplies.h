#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>

namespace simulators {

// The transmit high-voltage supplies and their monitoring ADC. Which command
// decoder listens depends on the ultrasound module version: module 1 takes
// two words on register 5 clocked by register 4; module 2 takes commands on
// bus 1, device 0 (registers 2 and 3, pulsed by register 1); modules 4 and 5
// take a relay word shifted in on the same registers; module 3 only records
// the 24-bit word of its serial interface. The ADC converts the outputs to
// 8-bit counts (channel 0 positive, 1 negative).
class PciSimulatedSupplies : public PciSimulatedDevice {
public:
    PciSimulatedSupplies(int generation, int moduleVersion);

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // ---- For tests ----
    // The outputs follow a new command after this many ADC reads (0: at once).
    void setSettleReads(int reads) { settleReads_ = reads; }
    // Each output is its commanded level times the factor (0: a dead supply).
    void setFactors(double plus, double minus);
    // Drives both outputs directly, as module 3's supplies are set outside
    // the commands the driver sends.
    void forceOutputs(double plus, double minus);
    int plusIndex() const { return plusIndex_; }
    int minusIndex() const { return minusIndex_; }
    uint32_t relayWord() const { return relayWord_; }
    uint32_t serialWord() const { return serialWord_; }
    double targetPlus() const { return targetPlus_; }
    double targetMinus() const { return targetMinus_; }
    int adcReads() const { return adcReads_; }

private:
    void clocked(uint32_t word);
    void pulsed();
    void command(int plusIndex, int minusIndex);
    void latchRelayWord(uint32_t word);
    uint32_t convert(uint32_t channel);

    int generation_;
    int module_;
    uint32_t r1_ = 0, r2_ = 0, r3_ = 0, r4_ = 0, r5_ = 0;
    uint32_t channel_ = 0;
    uint32_t firstWord_ = 0;
    uint32_t lastClocked_ = 0;
    uint32_t shift_ = 0;
    uint32_t serialShift_ = 0;
    uint32_t serialWord_ = 0;
    uint32_t relayWord_ = 0xF0;
    int plusIndex_ = 0;
    int minusIndex_ = 0;
    double targetPlus_ = 0.0;
    double targetMinus_ = 0.0;
    double outputPlus_ = 0.0;
    double outputMinus_ = 0.0;
    double factorPlus_ = 1.0;
    double factorMinus_ = 1.0;
    int settleReads_ = 0;
    int pendingReads_ = 0;
    int adcReads_ = 0;
};

} // namespace simulators
