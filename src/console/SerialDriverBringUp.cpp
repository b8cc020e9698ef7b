/*
 * Brings an open board to its running application: firmware first, then the FPGA upload, then
 * loading the FPGA and the jump. Each upload is preceded by a return to the boot section where
 * needed. InitializeSteps stops at the first step that fails, and Initialize then tries to leave
 * the board in its boot section and closes the port.
 */
#include "console/SerialDriver.h"

#include "console/ConsoleLog.h"

int CSerialDriver::Initialize(int forceReload)
{
    if (!IsOpen())
        return 0;
    if (InitializeSteps(forceReload)) {
        CONSOLE_LOG(LOG_INFO)(L"Serial Console Loaded Successfully");
        return IsOpen() ? 1 : 0;
    }
    if (!InBootSection() && !ReturnToBootSection())
        CONSOLE_LOG(LOG_ERROR)(L"Failed to return to bootload section");
    Close();
    CONSOLE_LOG(LOG_WARN)(L"Setting 'ForceTechboardReload' to 1 - to reload application firmware upon next startup");
    CONSOLE_LOG(LOG_ERROR)(L"Failed to initialize the console");
    return 0;
}

int CSerialDriver::InitializeSteps(int forceReload)
{
    bool aborted = false;
    bool current = false;
    if (!forceReload) {
        current = CheckFirmware(aborted) != 0;
        if (aborted)
            return 0;
        // CheckFirmware passes without comparing CRCs outside the boot section, so the stored
        // version has to match as well.
        current = current && ReadEEPROM(kFirmwareVersion) == m_expectedFirmwareVersion;
    }
    bool uploadFpga = true;
    if (current) {
        uploadFpga = ReadEEPROM(kFpgaVersion) != m_expectedFpgaVersion;
    } else {
        CONSOLE_LOG(LOG_INFO)(L"Flashing Firmware");
        if ((!InBootSection() && !ReturnToBootSection()) || !UploadFirmware())
            return 0;
        uploadFpga = forceReload || ReadEEPROM(kFpgaVersion) != m_expectedFpgaVersion;
    }
    bool forced = false;
    if (uploadFpga) {
        CONSOLE_LOG(LOG_INFO)(L"Uploading FPGA");
        if ((!InBootSection() && !ReturnToBootSection()) || !UploadFPGA())
            return 0;
        // A forced reload must not be skipped because the board still reports an FPGA as loaded.
        forced = forceReload != 0;
    }
    if (!LoadFpgaSteps(forced))
        return 0;
    if (ReadSection() != m_applicationWithFpga && !JumpToApplication())
        return 0;
    // The jump also succeeds without the FPGA, so the section is read again; one more upload, load
    // and jump follows.
    if (ReadSection() == m_applicationWithoutFpga) {
        CONSOLE_LOG(LOG_INFO)(L"Reloading FPGA (Retry - Again!)");
        if (!ReturnToBootSection())
            return 0;
        WriteEEPROM(kModeSelection, kLoadFpgaMode);
        CONSOLE_LOG(LOG_INFO)(L"Reloading FPGA (Retry - Again!)");
        if (!UploadFPGA() || !LoadFPGAFromFlash() || !JumpToApplication())
            return 0;
        CONSOLE_LOG(LOG_INFO)(L"Load FPGA Successfully (Again!)");
    }
    return 1;
}

int CSerialDriver::LoadFpgaSteps(bool forced)
{
    if (!forced && ReadFPGAStatus() == 1)
        return 1;
    CONSOLE_LOG(LOG_INFO)(L"Loading FPGA");
    if (!InBootSection() && !ReturnToBootSection())
        return 0;
    WriteEEPROM(kModeSelection, kLoadFpgaMode);
    if (LoadFPGAFromFlash())
        return 1;
    CONSOLE_LOG(LOG_INFO)(L"Loading FPGA (Retry)");
    // Loading is tried just once more, after a new upload. UploadFPGA also gives 1 when there is
    // no bitstream, and the second load then decides.
    return UploadFPGA() && LoadFPGAFromFlash();
}
