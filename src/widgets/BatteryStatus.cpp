/*
 * Turns the raw bytes stored by Initialize into readings, state checks and log text. Each getter
 * decodes its fixed offsets anew on every call, so nothing is cached and a new Initialize changes
 * all results at once. A record that was never initialized is all zeros, which reads as an unknown
 * state without a fault.
 */
#include "widgets/BatteryStatus.h"

#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"

#include <cstring>

namespace {

// Indexed by byte offset in the record. The number of names must equal
// kBatteryStatusFirstCondition, since GetDataName uses that constant as its bound.
const wchar_t* const kBatteryStatusNames[] = {
    L"StatusCode",
    L"CurrentState",
    L"LatestVIN(15:8)",
    L"LatestVIN(7:0)",
    L"FuelGauge.BatteryVoltageInt(15:8)",
    L"FuelGauge.BatteryVoltageInt(7:0)",
    L"FuelGauge.BatteryCurrentInt(15:8)",
    L"FuelGauge.BatteryCurrentInt(7:0)",
    L"FuelGauge.ChargeLeft_RelativeActive",
    L"FuelGauge.AgeScalar",
    L"RawADCAverage[3](15:8)",
    L"RawADCAverage[3](7:0)",
    L"TMPReg(15:8)",
    L"TMPReg(7:0)",
    L"FuelGauge.BatteryTemperatureInt(15:8)",
    L"FuelGauge.BatteryTemperatureInt(7:0)",
    L"totalDischargeTime(31:24)",
    L"totalDischargeTime(23:16)",
    L"totalDischargeTime(15:8)",
    L"totalDischargeTime(7:0)",
    L"FuelGauge.CurrentAccumulator(15:8)",
    L"FuelGauge.CurrentAccumulator(7:0)",
    L"FuelGauge.AverageCurrent(15:8)",
    L"FuelGauge.AverageCurrent(7:0)",
    L"FuelGauge.StatusByte",
    L"RawADCAverage[0](15:8)",
    L"RawADCAverage[0](7:0)",
    L"RawADCAverage[1](15:8)",
    L"RawADCAverage[1](7:0)",
    L"RawADCAverage[2](15:8)",
    L"RawADCAverage[2](7:0)",
    L"RawADCAverage[3](15:8)",
    L"RawADCAverage[3](7:0)",
    L"AN_ALRM_A",
    L"FAN_ALRM_B",
};
constexpr int kBatteryStatusFirstCondition = 35;
constexpr int kBatteryStateByte = 1;

} // namespace

void BatteryStatus::Initialize(const unsigned char* data)
{
    // Copies exactly kSize bytes, so data must point to at least that many.
    std::memcpy(m_data, data, kSize);
}

unsigned BatteryStatus::word(int high) const
{
    // high may be at most kSize - 2. Bytes 0x01 0x2C give 1 * 256 + 44 = 300.
    return static_cast<unsigned>(m_data[high]) * 256u + m_data[high + 1];
}

int BatteryStatus::GetPercent() const
{
    return m_data[8];
}

double BatteryStatus::GetVoltage() const
{
    return word(4) * 0.03894;
}

double BatteryStatus::GetAge() const
{
    // A raw byte of 128 gives 128 * 100 * 0.0078125 = 100.
    return m_data[9] * 100 * 0.0078125;
}

double BatteryStatus::GetFGTemp() const
{
    // A raw word of 200 gives 25.0. GetTMPTemp has half this step, so there 400 gives 25.0.
    return word(14) * 0.125;
}

double BatteryStatus::GetTMPTemp() const
{
    return word(12) * 0.0625;
}

bool BatteryStatus::OnAC() const
{
    return (m_data[kBatteryStatusFirstCondition] & 1) != 0;
}

bool BatteryStatus::FaultState() const
{
    const unsigned char state = m_data[kBatteryStateByte];
    return state == 9 || state == 10 || state == 13;
}

bool BatteryStatus::NewFaultState(const BatteryStatus& previous) const
{
    // A change from fault 9 to fault 10 counts as new, while 9 followed by 9 does not.
    return FaultState() && m_data[kBatteryStateByte] != previous.m_data[kBatteryStateByte];
}

const wchar_t* BatteryStatus::GetState() const
{
    switch (m_data[kBatteryStateByte]) {
    case 1:
        return L"Battery state 1: Boot";
    case 2:
        return L"Battery state 2: Normal Charge";
    case 3:
        return L"Battery state 3: Slow Charge";
    case 4:
        return L"Battery state 4: Discharge";
    case 8:
        return L"Battery state 8: Shutdown";
    case 9:
        return L"Battery state 9: Fault-Charge";
    case 10:
        return L"Battery state 10: Fault-Discharge";
    case 13:
        return L"Battery state 13: Very Bad";
    default:
        return L"Battery state: Unknown";
    }
}

std::wstring BatteryStatus::GetDataName(int index)
{
    if (index >= 0 && index < kBatteryStatusFirstCondition)
        return kBatteryStatusNames[index];
    if (index >= kBatteryStatusFirstCondition && index < kSize) {
        // Byte 35 is labelled (7:0), byte 36 (15:8) and byte 38 (31:24).
        const int low = 8 * (index - kBatteryStatusFirstCondition);
        return platform::wformat(L"ConditionsBuf(%d:%d)", low + 7, low);
    }
    return platform::wformat(L" [%2d]", index);
}

void BatteryStatus::Log() const
{
    // The string from GetDataName lives until the end of the logging statement, so its c_str stays
    // valid for the call.
    for (int i = 0; i < kSize; ++i)
        kvzLogger::kvzLogHelper("src/widgets/BatteryStatus", "BatteryStatus::Log", __LINE__, kvzLogger::LOG_INFO, 0)(
            L"%-40s = 0x%02X", GetDataName(i).c_str(), static_cast<unsigned>(m_data[i]));
}
