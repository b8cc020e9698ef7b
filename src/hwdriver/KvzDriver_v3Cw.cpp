#include "hwdriver/KvzDriver_v3.h"

#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <array>
#include <cmath>

namespace {
constexpr uint8_t kAllChips = 0xC3;
constexpr uint8_t kCwChipSelect[4] = {0xFB, 0xF7, 0xEF, 0xDF};
constexpr int kV3Vca = 5;
constexpr int kMiniTeeProbe = 4;
// Taps 0 to 10: a delay can map one past the nine the hardware counts.
constexpr int kTaps = 11;
constexpr int kMaxPasses = 3;
constexpr int kBoundMove = 7;
} // namespace

// ---- Multiplexer ----

void KvzDriver_v3::writeMux(int& shadow, int value, int mask, std::initializer_list<std::pair<int, int>> bytes)
{
    updateControl(shadow, value, mask);
    selectDevice(0, 3);
    for (auto [reg, shift] : bytes)
        writeRegister(reg, (shadow >> shift) & 0xFF);
}

void KvzDriver_v3::setMuxControl(int value, int mask) { writeMux(m_mux.control, value, mask, {{1, 0}}); }
void KvzDriver_v3::setMuxAddress(int value, int mask) { writeMux(m_mux.address, value, mask, {{2, 0}, {3, 8}}); }
void KvzDriver_v3::setMuxData(int value, int mask) { writeMux(m_mux.data, value, mask, {{4, 0}, {5, 8}}); }
void KvzDriver_v3::setMuxCount(int value, int mask) { writeMux(m_mux.count, value, mask, {{6, 0}, {13, 8}}); }
void KvzDriver_v3::setMuxRepeat(int value, int mask) { writeMux(m_mux.repeat, value, mask, {{14, 0}}); }

bool KvzDriver_v3::loadMuxTable(const uint32_t* const* tables, int count, int repeat)
{
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < 32; ++j) {
            for (auto [value, mask] : {std::pair{0, 2}, {0, 1}, {0, 4}, {2, 2}})
                setMuxControl(value, mask);
            setMuxAddress(i * 32 + j, 0xFFFF);
            setMuxData(static_cast<int>(tables[i][j]), 0xFFFF);
            setMuxControl(4, 4);
            setMuxControl(0, 4);
        }
        setMuxControl(0, 0x10);
    }
    setMuxControl(0, 2);
    setMuxControl(1, 1);
    setMuxControl(2, 2);
    setMuxCount(count, 4095);
    setMuxRepeat(repeat, 255);
    setMuxControl(0x10, 0x10);
    setMuxControl(0, 0x10);
    return true;
}

void KvzDriver_v3::startMux()
{
    setMuxControl(0x10, 0x10);
    setMuxControl(0, 0x10);
}

int KvzDriver_v3::readRxStatus()
{
    selectDevice(0, 3);
    const int low = readRegister(4);
    return (readRegister(5) << 8 | low) & 0xFFFF;
}

// ---- CW receive path ----

void KvzDriver_v3::setCWClock(double frequency, uint32_t a, uint32_t b, uint32_t c, int, int, int, bool)
{
    // The tuning word only holds frequencies below half the reference.
    if (!(frequency >= 0.0 && frequency < 40.0)) {
        error(ErrCard, L"KvzDriver::setCWClock - frequency %.3f MHz out of range", frequency);
        return;
    }
    beginAccess();
    selectDevice(2, 5);
    const auto word = static_cast<uint32_t>(static_cast<uint64_t>(std::ldexp(frequency, 32) / 80.0));
    for (int i = 0; i < 4; ++i)
        writeRegister(1 + i, (word >> (8 * i)) & 0xFF);
    writeRegister(7, a & 0xFF);
    writeRegister(8, (a >> 8) & 0xFF);
    writeRegister(9, b & 0xFF);
    writeRegister(10, (b >> 8) & 0x3);
    writeRegister(11, c & 0xFF);
    writeRegister(12, (c >> 8) & 0xF);
    endAccess();
}

void KvzDriver_v3::programVca(const uint8_t record[10], uint8_t chip)
{
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            beginAccess();
        selectDevice(2, 3);
        int s = chip & ~1;
        writeRegister(kV3Vca, 0xFE);
        writeRegister(kV3Vca, s);
        for (int i = 0; i < 10; ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                s = (s & ~2) | (((record[i] >> bit) & 1) << 1);
                writeRegister(kV3Vca, s);
                writeRegister(kV3Vca, s | 1);
                writeRegister(kV3Vca, s & ~1);
            }
        }
        writeRegister(kV3Vca, s | 0x3C);
        writeRegister(kV3Vca, 0xBF);
    }
    endAccess();
}

bool KvzDriver_v3::loadVCA(int gain, int, int, int, int, int, int, int)
{
    if (!m_hwOpened)
        return false;
    const auto code = static_cast<uint8_t>((gain / 10) * 64 | (gain % 10) * 8 | 0x23);
    const uint8_t record[10] = {code, 255, 255, 255, 255, code, 255, 255, 255, 255};
    programVca(record, kAllChips);
    return true;
}

bool KvzDriver_v3::loadVCA4CW(const double* delays, double step, const int* maxAssigned, int, int, int, int,
                              double modulus, int, int)
{
    if (!m_hwOpened || !delays || !maxAssigned)
        return false;
    // The tap tables go to the log, for the hardware's developers.
    std::wstring table = L"maxAssignedChannels: ";
    for (int k = 0; k < 8; ++k)
        table += platform::wformat(L"%d ", maxAssigned[k]);
    table += L"\n";

    const int stepTicks = static_cast<int>(step);
    const int modulusTicks = static_cast<int>(modulus);
    if (stepTicks <= 0 || modulusTicks <= 0)
        return false;
    std::array<int, 32> taps{};
    for (int group = 0; group < 4; ++group) {
        table += L"------------\n";
        std::array<int, kTaps + 1> lower{};
        std::array<int, kTaps + 1> upper{};
        lower.fill(static_cast<int>(step * 0.5));
        upper.fill(static_cast<int>(step * 0.5));
        bool again = true;
        for (int pass = 0; pass < kMaxPasses && again; ++pass) {
            table += L"\n";
            std::array<int, kTaps + 1> counts{};
            for (int c = group * 8; c < group * 8 + 8; ++c) {
                const double x = delays[c];
                const int r = static_cast<int>(x) % modulusTicks;
                const int q = r / stepTicks;
                const int t = r % stepTicks;
                // A delay past the last tap keeps the last one.
                const int u = std::min(q + 1, kTaps - 1);
                if (t <= lower[u]) {
                    taps[c] = u;
                    table += platform::wformat(L"L: %d\t%.2lf\t%d\t%d\n", c, x, u, ++counts[u]);
                } else if (t >= upper[u]) {
                    taps[c] = u + 1;
                    table += platform::wformat(L"U: %d\t%.2lf\t%d\t%d\n", c, x, u + 1, ++counts[u + 1]);
                } else if (u <= 8) {
                    taps[c] = counts[u] < counts[u + 1] ? u : u + 1;
                    table += platform::wformat(L"%d\t%.2lf\t%d\t%d\n", c, x, taps[c], ++counts[taps[c]]);
                } else {
                    // Between the bounds of the last taps: the nearer one.
                    taps[c] = t * 2 < stepTicks ? u : u + 1;
                }
            }
            again = false;
            for (int k = 0; k < 10; ++k) {
                if (counts[k] > maxAssigned[k]) {
                    lower[k + 1] -= kBoundMove;
                    upper[k] += kBoundMove;
                    again = true;
                }
            }
        }
    }
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(L"%s", table.c_str());
    for (int half = 0; half < 2; ++half) {
        uint8_t record[10];
        record[0] = record[5] = 67;
        for (int i = 0; i < 8; ++i) {
            const int c = half * 16 + 2 * i;
            record[i < 4 ? 1 + i : 2 + i] = static_cast<uint8_t>((taps[c] & 0xF) | (taps[c + 1] & 0xF) << 4);
        }
        programVca(record, kCwChipSelect[half]);
        programVca(record, kCwChipSelect[half + 2]);
    }
    setCWMode(true);
    return true;
}

void KvzDriver_v3::startCw()
{
    m_cwBit = 0;
    beginAccess();
    selectDevice(1, 0);
    writeRegister(11, 0);
    writeRegister(9, m_cwTransmit);
    for (int afe = 0; afe < 4; ++afe)
        afeAccess((afe & 3) * 32 + 26, 1, true);
    beginAccess();
    selectDevice(2, 5);
    const auto waitFor = [this](int command, int bit, int tries, bool waits) {
        writeRegister(13, command);
        for (int i = 0; i < tries; ++i) {
            if (waits)
                pause(std::chrono::milliseconds(1));
            if (readRegister(13) & bit)
                return true;
        }
        return false;
    };
    if (waitFor(6, 0x10, 10, true) && waitFor(7, 0x08, 10, true))
        waitFor(3, 0x20, 1000, false);
    endAccess();
}

void KvzDriver_v3::stopCw()
{
    m_cwBit = kCwBit;
    beginAccess();
    selectDevice(1, 0);
    writeRegister(9, 0);
    for (int afe = 0; afe < 4; ++afe)
        afeAccess((afe & 3) * 32 + 26, 0, true);
    beginAccess();
    selectDevice(2, 5);
    writeRegister(13, 7);
    endAccess();
}

bool KvzDriver_v3::setCWTransmitOn(bool on)
{
    if (!m_cwMode)
        return false;
    m_cwTransmit = on ? 1 : 0;
    return true;
}

// ---- TEE supervisor ----

bool KvzDriver_v3::setTeeTemperatureLimit(bool enable, double degrees)
{
    beginAccess();
    selectDevice(2, 4);
    writeRegister(1, 132);
    selectDevice(2, 8);
    writeRegister(1, 0);
    int raw = 0;
    if (enable)
        raw = m_probe.getId() == kMiniTeeProbe ? sysutil::TemperatureToRawMiniTnTee(degrees)
                                               : sysutil::TemperatureToRawTnTee(degrees);
    writeRegister(7, enable ? raw : 0);
    writeRegister(8, enable ? (raw >> 8) & 0xFF : 0);
    writeRegister(9, enable ? raw & 0xFF : 0);
    writeRegister(1, 16);
    writeRegister(1, 111);
    endAccess();
    return true;
}
