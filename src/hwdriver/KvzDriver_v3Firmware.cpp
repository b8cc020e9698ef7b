#include "hwdriver/KvzDriver_v3.h"

#include <array>

namespace {
struct FileSet {
    const wchar_t* master;
    const wchar_t* slave;
    const wchar_t* receive;
    const wchar_t* receiveVariant;
    const wchar_t* preprocessing;
};

constexpr std::array<FileSet, 3> kFileSets{{
    {L"txmaster-3-1.bit", L"txslave-3-1.bit", L"dl-3-1.bit", L"dl-3-2.bit", L"prepro-3-1.bit"},
    {L"txmaster-3-2.bit", L"txslave-3-1.bit", L"dl-3-4.bit", L"dl-3-2.bit", L"prepro-3-2.bit"},
    {L"txmaster-3-3.bit", L"txslave-3-2.bit", L"dl-3-5-fd.bit", L"dl-3-6-fd.bit", L"prepro-3-3-fd.bit"},
}};

constexpr int kDcmPolls = 1000;
constexpr int kDcmLocked = 0x10;
} // namespace

std::wstring KvzDriver_v3::pciFirmwareFile()
{
    switch (m_pciVersion) {
    case 2: return L"pci-3-1.bit";
    case 3: return L"pci-3-2.bit";
    case 4: return L"pci-4-1.bit";
    default: return L"";
    }
}

void KvzDriver_v3::selectBridgeDevice()
{
    beginAccess();
    selectDevice(0, 0);
    endAccess();
}

void KvzDriver_v3::resetBoardRegisters()
{
    selectDevice(2, 1);
    writeRegister(2, 64);
}

bool KvzDriver_v3::loadFirmwareProgram(int fpgaBit, const std::wstring& folder, const std::wstring& file)
{
    m_programShadow = 255;
    return KvzDriver::loadFirmwareProgram(fpgaBit, folder, file);
}

bool KvzDriver_v3::waitDcmLock()
{
    for (int i = 0; i < kDcmPolls; ++i) {
        selectDevice(0, 1);
        if (readRegister(11) & kDcmLocked)
            return true;
    }
    return false;
}

bool KvzDriver_v3::loadBoardFirmware(bool, bool continueOnError, bool rxVariant)
{
    if (!m_hwOpened) {
        error(ErrCard, L"KvzDriver::LoadPCI - Hardware not open");
        if (!continueOnError)
            return false;
    }
    m_cwBit = 0;
    setControl(1, 1);
    selectDevice(0, 2);
    for (int v : {0, 1, 0})
        writeRegister(2, v);
    if (!waitDcmLock()) {
        error(ErrCard, L"Could not lock DCM");
        if (!continueOnError)
            return false;
    }

    const std::wstring folder = firmwareFolder();
    beginAccess();
    // The first set whose transmit master loads and passes its test is the
    // board's; a failed test's message goes while another set remains.
    size_t chosen = 0;
    bool masterLoaded = false;
    for (size_t i = 0; i < kFileSets.size() && !masterLoaded; ++i) {
        chosen = i;
        const size_t before = getErrors(ErrTests).size();
        const bool loaded = loadFirmwareProgram(4, folder, kFileSets[i].master);
        masterLoaded = loaded && testComponent(3);
        beginAccess();
        if (!masterLoaded && i + 1 < kFileSets.size() && getErrors(ErrTests).size() > before)
            removeLastError(ErrTests);
    }
    // With every set failed the last one's files follow, when loading goes on at all.
    if (!firmwareStep(masterLoaded, L"Tx Master firmware load failed", continueOnError))
        return false;
    const FileSet& set = kFileSets[chosen];
    if (!firmwareStep(loadFirmwareProgram(8, folder, set.slave), L"Tx Slave firmware load failed", continueOnError))
        return false;
    if (!firmwareStep(loadFirmwareProgram(16, folder, rxVariant ? set.receiveVariant : set.receive),
                      L"Rx firmware load failed", continueOnError))
        return false;
    if (!firmwareStep(loadFirmwareProgram(32, folder, set.preprocessing), L"Prepro firmware load failed",
                      continueOnError))
        return false;
    selectDevice(1, 0);
    m_rxFirmwareId = readRegister(4) & 0xF;
    endAccess();

    const bool ddr = m_pciVersion == 3 || m_pciVersion == 4;
    if (ddr) {
        if (!alignSlowDdrClock()) {
            error(ErrAlignment, L"DDR Phase alignment failed");
            if (!continueOnError)
                return false;
        }
    }
    beginAccess();
    selectDevice(2, 3);
    if ((readRegister(13) & 0xF0) != 0xF0) {
        error(ErrFirmware, L"Receive not loaded");
        if (!continueOnError)
            return false;
    }
    m_rxConfiguration = readRegister(4);
    endAccess();
    detectMux();
    resetBoards();
    enableMotor(false);
    setControl(0, 0);
    if (!phaseAlign(m_rxConfiguration)) {
        error(ErrAlignment, L"Phase alignment failed in RX modulo");
        if (!continueOnError)
            return false;
    }
    if (ddr) {
        const bool aligned = ddrPhaseAlign(0);
        setControl(0, 32);
        setControl(32, 32);
        if (!aligned) {
            error(ErrAlignment, L"Phase alignment failed in PCI DDR ");
            if (!continueOnError)
                return false;
        }
    }
    loadCWDelayProgrammer();
    return true;
}

bool KvzDriver_v3::alignSlowDdrClock()
{
    if (!ddrPhaseAlign(1))
        return false;
    selectDevice(0, 2);
    writeRegister(2, 0);
    beginAccess();
    selectDevice(2, 6);
    writeRegister(6, 2);
    endAccess();
    return true;
}

void KvzDriver_v3::detectMux()
{
    beginAccess();
    selectDevice(2, 4);
    writeRegister(1, 0x84);
    selectDevice(2, 8);
    writeRegister(1, 0);
    writeRegister(1, 3);
    for (int i = 0; i < 1000; ++i) {
        pause(std::chrono::milliseconds(1));
        m_muxVersion = readRegister(6) & 3;
        if (m_muxVersion != 0)
            break;
    }
    clearTeeTemperatureLimit();
    endAccess();
}

bool KvzDriver_v3::loadCWDelayProgrammer()
{
    beginAccess();
    selectDevice(2, 10);
    int reg = 1;
    for (int v : {10, 10, 60, 60, 200, 100, 80, 255})
        writeRegister(reg++, v);
    endAccess();
    return true;
}
