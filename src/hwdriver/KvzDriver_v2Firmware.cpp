/*
 * Loads the second generation's firmware, one program after another, and leaves the board idle
 * with motor and power off. The file names follow the variant flags and the PCI version.
 * firmwareStep decides after each program whether to go on, given continueOnError.
 */
#include "hwdriver/KvzDriver_v2.h"

std::wstring KvzDriver_v2::pciFirmwareFile()
{
    return m_pciVersion == 3 ? L"pci-2-3.bit" : L"pci-2-2.bit";
}

void KvzDriver_v2::resetBoardRegisters()
{
    writeRegister(11, 0);
    writeRegister(5, 2);
    writeRegister(5, 6);
}

bool KvzDriver_v2::loadBoardFirmware(bool txVariant, bool continueOnError, bool rxVariant)
{
    if (!m_hwOpened) {
        error(ErrCard, L"KvzDriver::LoadPCI - Hardware not open");
        if (!continueOnError)
            return false;
    }
    const std::wstring folder = firmwareFolder();
    setControl(1, 1);
    beginAccess();
    // The self test runs only if the load succeeded, and both must pass.
    const bool master = loadFirmwareProgram(4, folder, txVariant ? L"txmaster-2-2.bit" : L"txmaster-2-3.bit")
                        && testComponent(3);
    if (!firmwareStep(master, L"Tx Master firmware load failed", continueOnError))
        return false;
    // testComponent(3) closes access, so it is opened again for the remaining programs.
    beginAccess();
    if (!firmwareStep(loadFirmwareProgram(8, folder, txVariant ? L"txslave-2-2.bit" : L"txslave-2-3.bit"),
                      L"Tx Slave firmware load failed", continueOnError))
        return false;
    // run compares this id to decide whether the timer needs starting.
    m_rxFirmwareId = readRegister(7) & 0xF;
    if (!firmwareStep(loadFirmwareProgram(16, folder, rxVariant ? L"dl-2-3.bit" : L"dl-2-1.bit"),
                      L"Rx firmware load failed", continueOnError))
        return false;
    if (!firmwareStep(loadFirmwareProgram(32, folder, m_pciVersion == 3 ? L"prepro-2-3.bit" : L"prepro-2-2.bit"),
                      L"Prepro firmware load failed", continueOnError))
        return false;
    endAccess();
    resetBoards();
    enableMotor(false);
    setControl(0, 0);
    setPower(0, 0, false, false, false);
    return true;
}
