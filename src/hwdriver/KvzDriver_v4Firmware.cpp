#include "hwdriver/KvzDriver_v4.h"

namespace {
constexpr int kPllPolls = 1000;
constexpr int kPllLocked = 0x02;
constexpr int kReceiveLoaded = 0x90;
// Cleared, in this order, after the AFEs' reset.
constexpr int kAfeResetRegisters[] = {1, 2, 3, 4, 5, 13, 15, 17, 19, 21, 25, 27, 29, 31,
                                      33, 51, 52, 53, 54, 55, 56, 57, 58, 59};
const wchar_t kSearchStepFailed[] = L"Failed in DDR Clock Phase Align: failed to move phase by 1";
} // namespace

bool KvzDriver_v4::loadBoardFirmware(bool, bool continueOnError, bool rxVariant)
{
    // Records a failure; whether loading goes on.
    const auto failed = [&](int category, const wchar_t* message) {
        error(category, L"%s", message);
        return continueOnError;
    };
    if (!m_hwOpened && !failed(ErrCard, L"KvzDriver::LoadPCI - Hardware not open"))
        return false;
    m_cwBit = 0;
    setControl(1, 1);
    selectDevice(0, 2);
    for (int v : {0, 1, 0})
        writeRegister(2, v);
    if (!waitDcmLock() && !failed(ErrCard, L"Could not lock DCM"))
        return false;

    beginAccess();
    const std::wstring folder = firmwareFolder();
    const bool masterLoaded = loadFirmwareProgram(4, folder, L"txmaster-4-1.bit") && testComponent(3);
    beginAccess();
    if (!firmwareStep(masterLoaded, L"Tx Master firmware load failed", continueOnError))
        return false;
    if (!firmwareStep(loadFirmwareProgram(8, folder, L"txslave-4-1.bit"), L"Tx Slave firmware load failed",
                      continueOnError))
        return false;
    if (!firmwareStep(loadFirmwareProgram(32, folder, L"prepro-4-1-fd.bit"), L"Prepro firmware load failed",
                      continueOnError))
        return false;

    pulseClockEnable(0);
    pulseClockEnable(1);
    programClocks();
    closeClockWords(0);
    closeClockWords(1);
    for (int s = 0; s < 2; ++s)
        for (int reg = 0; reg < 13; ++reg)
            readClockWord(s, reg);

    beginAccess();
    selectDevice(2, 13);
    bool locked = false;
    for (int i = 0; i < kPllPolls && !locked; ++i) {
        locked = (readRegister(3) & kPllLocked) != 0;
        if (!locked)
            pause(std::chrono::milliseconds(1));
    }
    if (!firmwareStep(locked, L"PLL lock failed", continueOnError))
        return false;
    if (!firmwareStep(loadFirmwareProgram(16, folder, L"dl-4-1-fd.bit"), L"Rx firmware load failed",
                      continueOnError))
        return false;
    selectDevice(1, 0);
    m_rxFirmwareId = readRegister(4) & 0xF;
    endAccess();

    const bool ddr = m_pciVersion == 3 || m_pciVersion == 4;
    if (ddr && !alignSlowDdrClock() && !failed(ErrAlignment, L"Phase alignment failed in PCI DDR"))
        return false;
    beginAccess();
    selectDevice(2, 3);
    if (!firmwareStep((readRegister(13) & kReceiveLoaded) == kReceiveLoaded, L"Receive not loaded",
                      continueOnError))
        return false;
    m_rxConfiguration = 255;
    endAccess();
    detectMux();
    resetBoards();
    enableMotor(false);
    setControl(0, 0);
    setPower(0, 0, false, false, false);

    beginAccess();
    resetAfes();
    if (!phaseAlign(0)) {
        for (int reg : {22, 23})
            for (int group = 0; group < 4; ++group)
                accessRxRegister(group * 32 + reg, 0, false);
        writeRxGroups(31, 0);
        if (!failed(ErrAlignment, L"Phase alignment failed in RX modulo"))
            return false;
    }
    writeRxGroups(27, rxVariant ? 30 : 0);
    configureRxGroups();
    if (ddr) {
        const bool aligned = ddrPhaseAlign(0);
        setControl(0, 32);
        setControl(32, 32);
        if (!aligned && !failed(ErrAlignment, L"Phase alignment failed in PCI DDR"))
            return false;
    }
    loadCWDelayProgrammer();
    return true;
}

void KvzDriver_v4::resetAfes()
{
    for (auto [reg, value] : {std::pair{0, 1}, {22, 1}, {22, 0}, {0, 0}})
        writeAfeRegister(kAllAfes, reg, value);
    for (int reg : kAfeResetRegisters)
        writeAfeRegister(kAllAfes, reg, 0);
}

void KvzDriver_v4::writeRxGroups(int reg, int value)
{
    for (int group = 0; group < 4; ++group)
        accessRxRegister(group * 32 + reg, value, true);
}

bool KvzDriver_v4::ddrPhaseAlign(int mode)
{
    if (KvzDriver_v3::ddrPhaseAlign(mode))
        return true;
    // This generation names a phase step that failed during the search its own way.
    const KvzErrorList& errors = getErrors(ErrAlignment);
    if (!errors.empty() && errors.back() == kSearchStepFailed) {
        removeLastError(ErrAlignment);
        error(ErrAlignment, L"Failed in DDR Clock Phase Align: movePhase Failed");
    }
    return false;
}
