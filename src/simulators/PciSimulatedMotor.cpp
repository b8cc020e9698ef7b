#include "simulators/PciSimulatedMotor.h"

#include <algorithm>

namespace simulators {

namespace {
// Index-addressed boards.
constexpr uint32_t kCommand = 0x40008;
constexpr uint32_t kStep = 0x40009;
constexpr uint32_t kControl = 0x4000A;
constexpr uint32_t kMotorData = 0x4000B;
constexpr uint32_t kAddress = 0x4000C;
constexpr uint32_t kLength = 0x4000D;
constexpr uint32_t kConfig = 0x4000E;
} // namespace

PciSimulatedMotor::PciSimulatedMotor(int generation) : generation_(generation) {}

void PciSimulatedMotor::setStatus(uint32_t flags1, uint32_t status2)
{
    flags1_ = flags1 & 0x70;
    status2_ = status2 & 0xFF;
}

uint32_t PciSimulatedMotor::tableWord(uint32_t address) const
{
    const auto found = table_.find(address);
    return found == table_.end() ? 0 : found->second;
}

uint32_t PciSimulatedMotor::tableLength() const
{
    return isThird() ? (lengthLow_ & 0xFF) | (lengthHigh_ & 0xFF) << 8 : lengthLow_;
}

uint32_t PciSimulatedMotor::address() const
{
    return isThird() ? (addressLow_ & 0xFF) | (addressHigh_ & 0xFF) << 8 : addressLow_;
}

void PciSimulatedMotor::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (!isThird()) {
        switch (reg) {
        case kCommand: commanded(value); break;
        case kStep: step_ = value; break;
        case kControl: controlled(value); break;
        case kMotorData: data_ = value; break;
        case kAddress: addressLow_ = value; break;
        case kLength: lengthLow_ = value; break;
        case kConfig:
            configBytes_.push_back(value & 0xFF);
            if (configBytes_.size() > 3)
                configBytes_.erase(configBytes_.begin());
            break;
        default: break;
        }
        return;
    }
    if (bus != 2)
        return;
    if (device == 7) {
        device7_[reg] = value;
        if (reg == 11)
            addressHigh_ = value;
        else if (reg == 10)
            lengthHigh_ = value;
        return;
    }
    if (device != 4)
        return;
    device4_[reg] = value;
    switch (reg) {
    case 1: commanded(value); break;
    case 3: step_ = value; break;
    case 5: controlled(value); break;
    case 7: addressLow_ = value; break;
    case 8: data_ = value; break;
    case 9: lengthLow_ = value; break;
    default: break;
    }
}

bool PciSimulatedMotor::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (isThird() && (bus != 2 || device != 4))
        return false;
    const uint32_t statusOne = isThird() ? 2 : kCommand;
    const uint32_t statusTwo = isThird() ? 6 : kControl;
    const uint32_t counterRead = isThird() ? 4 : kStep;
    const uint32_t tableRead = isThird() ? 8 : kLength;
    if (reg == statusOne)
        value = status1();
    else if (reg == statusTwo)
        value = status2_;
    else if (reg == counterRead)
        value = counterLatch_;
    else if (reg == tableRead)
        value = tableWord(address()) ^ (failing_.count(address()) ? 1u : 0u);
    else
        return false;
    return true;
}

void PciSimulatedMotor::commanded(uint32_t value)
{
    const uint32_t stepArm = isThird() ? 151 : 131;
    const uint32_t stepGo = isThird() ? 215 : 195;
    const uint32_t enable = isThird() ? 214 : 198;
    if (value == stepGo && lastCommand_ == stepArm)
        move((step_ & 0x80) != 0, static_cast<int>(step_ & 0x3F));
    else if (value == enable)
        enabled_ = true;
    else if (value == 194)
        enabled_ = false;
    else if (value == 203)
        counterLatch_ = counter_;
    lastCommand_ = value;
}

void PciSimulatedMotor::controlled(uint32_t value)
{
    const uint32_t latchConfig = isThird() ? 9 : 1;
    const uint32_t writeTable = isThird() ? 10 : 2;
    const uint32_t loadCounter = isThird() ? 61 : 53;
    if (value == writeTable) {
        table_[address()] = data_;
    } else if (value == loadCounter) {
        counter_ = data_;
    } else if (value == latchConfig) {
        if (isThird()) {
            const auto at = [](const std::map<uint32_t, uint32_t>& regs, uint32_t reg) {
                const auto found = regs.find(reg);
                return found == regs.end() ? 0u : found->second & 0xFF;
            };
            config_ = {at(device4_, 10), at(device4_, 11) << 2 | at(device4_, 12) << 10,
                       at(device4_, 7) | at(device7_, 11) << 8, at(device7_, 5), at(device7_, 12)};
        } else {
            std::vector<uint32_t> bytes = configBytes_;
            bytes.resize(3, 0);
            config_ = {bytes[0], bytes[1] << 2 | bytes[2] << 10, addressLow_, 0, 0};
        }
    }
}

void PciSimulatedMotor::move(bool forward, int steps)
{
    if (!enabled_)
        return;
    moves_.push_back(forward ? steps : -steps);
    for (int i = 0; i < steps; ++i) {
        const int next = position_ + (forward ? 1 : -1);
        if (travel_ && (next < 0 || next > *travel_))
            break;
        position_ = next;
        ++counter_;
    }
    busyLeft_ = busyReads_;
}

uint32_t PciSimulatedMotor::status1()
{
    ++statusReads_;
    bool busy = stuck_;
    if (busyLeft_ > 0) {
        --busyLeft_;
        busy = true;
    }
    const bool home = sensor_ && position_ == *sensor_;
    return (busy ? 1u : 0u) | (home ? 8u : 0u) | flags1_;
}

} // namespace simulators
