#include "console/TouchSerialDriver.h"

#include "commonui/LocalizedText.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleProfile.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "sysutil/sysutil.h"

namespace {

constexpr const wchar_t* kBringUpRevisions = L"System\\Revisions";
constexpr const wchar_t* kBringUpForceReload = L"ForceTechboardReload_Tovix";

} // namespace

void CTouchSerialDriver::SendProgress(const char* textId) const
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return;
    const CString text = GetStr(textId);
    main->SendMessage(kProgressMessage, 0, reinterpret_cast<LPARAM>(static_cast<const wchar_t*>(text)));
}

bool CTouchSerialDriver::ReachBootloader()
{
    if (GetProgramState() == kBootloaderSection)
        return true;
    CONSOLE_LOG(LOG_INFO)(L"Currently not in Bootloader Section, jumping to Bootloader Section.");
    return JumpToBootloader();
}

// Flashes the FPGA from the local file and loads it.
bool CTouchSerialDriver::FlashAndLoadFpga()
{
    if (!UploadFPGA())
        return false;
    CONSOLE_LOG(LOG_INFO)(L"Completed flashing FPGA.");
    if (!LoadFPGAFromFlash())
        return false;
    CONSOLE_LOG(LOG_INFO)(L"Completed loading the FPGA.");
    return true;
}

bool CTouchSerialDriver::InitializeFpgaBoard(bool force, bool uploaded)
{
    if (force || ReadFPGACodeVersion() != static_cast<unsigned long>(GetLocalFPGAVersion())) {
        SendProgress("initdlg.console.fpga");
        CONSOLE_LOG(LOG_INFO)(L"Flashing the FPGA...");
        if (!ReachBootloader() || !FlashAndLoadFpga())
            return false;
        uploaded = true;
    }
    if (force || !JumpToApplication() || GetProgramState() != kAppSectionWithFpga) {
        CONSOLE_LOG(LOG_INFO)(L"Loading FPGA...");
        if (!ReachBootloader())
            return false;
        if (!LoadFPGAFromFlash()) {
            SendProgress("initdlg.console.fpga");
            CONSOLE_LOG(LOG_WARN)(L"Failed to load the FPGA, attempting to flash the FPGA...");
            if (!UploadFPGA())
                return false;
            CONSOLE_LOG(LOG_INFO)(L"Completed flashing FPGA.");
            if (!LoadFPGAFromFlash())
                return false;
            uploaded = true;
        }
        CONSOLE_LOG(LOG_INFO)(L"Completed loading the FPGA.");
    }
    if (GetProgramState() != kAppSectionWithFpga && !JumpToApplication()) {
        CONSOLE_LOG(LOG_WARN)(L"Failed to jump into Application Section.");
        return false;
    }
    if (GetProgramState() == kAppSectionNoFpga) {
        CONSOLE_LOG(LOG_WARN)(L"The touch screen is in Application Section but the FPGA isn't loaded.  Attempting to load the FPGA...");
        if (!JumpToBootloader())
            return false;
        SendProgress("initdlg.console.fpga");
        CONSOLE_LOG(LOG_WARN)(L"Failed to load the FPGA, attempting to flash the FPGA...");
        if (!FlashAndLoadFpga() || !JumpToApplication())
            return false;
        // A board whose FPGA still does not start goes back to its bootloader.
        if (GetProgramState() != kAppSectionWithFpga) {
            CONSOLE_LOG(LOG_WARN)(L"Failed to jump into Application Section.");
            return false;
        }
        CONSOLE_LOG(LOG_INFO)(L"Loaded FPGA.");
        uploaded = true;
    }
    if (uploaded) {
        CONSOLE_LOG(LOG_INFO)(L"Firmware was uploaded, re-initializing the EEPROM.");
        InitEEPROM();
    }
    CONSOLE_LOG(LOG_INFO)(L"Currently in Application Section (FPGA console).");
    return true;
}

int CTouchSerialDriver::Initialize(int forceArgument)
{
    if (!IsOpen())
        return 0;
    const bool force = forceArgument || ConsoleGetProfileInt(kBringUpRevisions, kBringUpForceReload, 0);
    const unsigned long version = ReadFirmwareVersion();
    bool ok = true;
    bool reload = false;
    bool aborted = false;
    if (force) {
        CONSOLE_LOG(LOG_WARN)(L"A forceful console firmware has been requested.");
    } else if (!VerifyFirmware(&aborted)) {
        reload = true;
        ok = !aborted;
        CONSOLE_LOG(LOG_WARN)(L"Firmware verification did not pass.  A reload of the firmware shall be performed.");
    } else if (version != static_cast<unsigned long>(GetLocalFirmwareVersion())) {
        reload = true;
        CONSOLE_LOG(LOG_WARN)(L"The versions of the firmware do not match.  A reload of the firmware shall be performed.");
    }
    CONSOLE_LOG(LOG_INFO)(L"The remote firmware version is %d.  The local firmware version is %d.",
                          static_cast<int>(version), GetLocalFirmwareVersion());
    bool uploaded = false;
    if (ok && (force || reload)) {
        SendProgress("initdlg.console.firmware");
        CONSOLE_LOG(LOG_INFO)(L"Performing a firmware upload...");
        if (ConsoleGetProfileInt(L"System\\HW Options", L"DisableTouchFlash", 0)) {
            CONSOLE_LOG(LOG_INFO)(L"Firmware Version does not match but \"DisableTouchFlash\" setting does not allow "
                                  L"EPROM flashing to continue.");
        } else {
            ok = ReachBootloader() && UploadFirmware();
            if (ok)
                CONSOLE_LOG(LOG_INFO)(L"Completed firmware upload...");
            uploaded = ok;
        }
    }
    if (ok && hasFPGA()) {
        ok = InitializeFpgaBoard(force, uploaded);
    } else if (ok) {
        if (GetProgramState() == kBootloaderSection && !JumpToApplication()) {
            CONSOLE_LOG(LOG_WARN)(L"Failed to jump into Application Section.");
            ok = false;
        } else {
            CONSOLE_LOG(LOG_INFO)(L"Currently in in Application Section (non-FPGA console).");
        }
    }
    if (ok) {
        sysutil::WriteProfileInt(kBringUpRevisions, kBringUpForceReload, 0);
        return IsOpen() ? 1 : 0;
    }
    CONSOLE_LOG(LOG_ERROR)(L"Failed to Intialize the touch screen.  Attempting to return the touch screen to Bootloader Section.");
    if (GetProgramState() != kBootloaderSection && !JumpToBootloader())
        CONSOLE_LOG(LOG_ERROR)(L"Failed to return to Bootloader Section.");
    Close();
    sysutil::WriteProfileInt(kBringUpRevisions, kBringUpForceReload, 1);
    return 0;
}
