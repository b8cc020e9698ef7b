#include "console/AmuletControl.h"

#include "commonui/utilsOrvena.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleProfile.h"
#include "console/ConsoleTiming.h"
#include "platform/ProgramStart.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "widgets/CCustomMessageBox.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/CMessageBoxThread.h"
#include "widgets/CWidgetsApp.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const wchar_t* kAmuletHwOptions = L"System\\HW Options";
constexpr int kAmuletOldestFirmware = 21;
constexpr int kAmuletReopenAttempts = 20;
constexpr int kAmuletLastComPort = 8;

} // namespace

bool CAmuletControl::Probe()
{
    SetByteVariable(0, 0, 0);
    SetByteVariable(1, 0, 0);
    FlushBuffer(1, 1);
    const std::vector<uint8_t> reply = ReadReply(1, 1000);
    return !reply.empty() && reply.front() == kReady;
}

int CAmuletControl::AutoDetectLCD()
{
    const int ecgPort = ConsoleGetProfileInt(kAmuletHwOptions, L"ECGPort", 1);
    const bool ecgShown = ConsoleGetProfileInt(L"Settings\\Display", L"ECG", 0) != 0;
    const bool forced = ConsoleGetProfileInt(kAmuletHwOptions, L"ForceSerial", 0) != 0;
    const auto found = [this](int port) {
        if (!FlashLCD(0)) {
            CONSOLE_LOG(LOG_ERROR)(L"AutoDetectLCD - The LCD module on COM%d could not be opened again", port);
            return -1;
        }
        ResumeReader();
        return port;
    };
    if (forced) {
        const int port = ConsoleGetProfileInt(kAmuletHwOptions, L"AmuletPort", 3);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (OpenPort(port, 0, 1) && Probe())
                return found(port);
            ClosePort();
        }
    } else {
        for (int port = 1; port <= kAmuletLastComPort; ++port) {
            if (ecgShown && port == ecgPort)
                continue;
            if (OpenPort(port, 0, 1) && Probe()) {
                sysutil::WriteProfileInt(kAmuletHwOptions, L"AmuletPort", port);
                return found(port);
            }
            ClosePort();
        }
    }
    sysutil::WriteProfileInt(kAmuletHwOptions, L"AmuletPort", 255);
    return -1;
}

int CAmuletControl::GetAmuletFirmwareVersion()
{
    static const unsigned char query[3] = {0xD0, 'E', 'E'};
    if (Write(query, sizeof query) != sizeof query)
        return -1;
    const std::vector<uint8_t> reply = ReadReply(5, 1000);
    if (reply.size() < 5 || reply[0] != 0xE0)
        return -1;
    const int tens = Ascii2Hex(reply[3]);
    const int ones = Ascii2Hex(reply[4]);
    return tens < 0 || ones < 0 ? -1 : 10 * tens + ones;
}

int CAmuletControl::NeedsFlashing(int localVersion)
{
    return IsOpen() && GetAmuletFirmwareVersion() < localVersion ? 1 : 0;
}

std::wstring CAmuletControl::GetFirmwarePath(const std::wstring& pattern) const
{
    const std::wstring fallback = kvzPath::getPath(3, L"Console/");
    const std::filesystem::path folder = ConsoleNativePath(
        ConsoleGetProfileString(L"System\\Revisions", L"LCDFirmwarePath_Amulet", fallback.c_str()));
    // The pattern is a name followed by ".*".
    const std::string prefix = platform::toUtf8(pattern.substr(0, pattern.size() - 1).c_str());
    std::vector<std::filesystem::path> matches;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            matches.push_back(entry.path());
    }
    if (matches.empty())
        return {};
    std::sort(matches.begin(), matches.end());
    return platform::fromUtf8(matches.front().string());
}

int CAmuletControl::GetLocalFirmwareVersion() const
{
    const std::wstring path = GetFirmwarePath(L"amulet.uht.*");
    const std::size_t dot = path.rfind(L'.');
    if (path.empty() || dot == std::wstring::npos)
        return kAmuletOldestFirmware;
    const std::wstring digits = path.substr(dot + 1);
    if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) {
            return c >= L'0' && c <= L'9';
        }))
        return kAmuletOldestFirmware;
    return std::max(kAmuletOldestFirmware, std::stoi(digits));
}

void CAmuletControl::RemoveFirmwareCopy()
{
    if (m_firmwareCopyFolder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(ConsoleNativePath(m_firmwareCopyFolder), ignored);
    m_firmwareCopyFolder.clear();
}

std::wstring CAmuletControl::SaveFirmwareToDisk()
{
    if (GetLocalFirmwareVersion() <= kAmuletOldestFirmware)
        return {};
    RemoveFirmwareCopy();
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kvzamuletXXXXXX").string();
    if (error || !mkdtemp(pattern.data()))
        return {};
    m_firmwareCopyFolder = platform::fromUtf8(pattern);
    const std::filesystem::path copy = std::filesystem::path(pattern) / "amulet.uht";
    if (!std::filesystem::copy_file(ConsoleNativePath(GetFirmwarePath(L"amulet.uht.*")), copy, error))
        return {};
    return platform::fromUtf8(copy.string());
}

bool CAmuletControl::RewriteProgrammerSettings(int port) const
{
    const std::filesystem::path ini = ConsoleNativePath(utilsOrvena::GetApplicationPath().str() + L"amulet.ini");
    std::error_code error;
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
    std::ifstream in(ini, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string key = "commPort=COM";
    const std::string number = std::to_string(port);
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        at += key.size();
        std::size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        text.replace(at, end - at, number);
        at += number.size();
    }
    // Through a file beside it, so that a failed write leaves the settings whole.
    const std::filesystem::path temporary = ini.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, ini, error);
    return !error;
}

bool CAmuletControl::StartProgrammer(int port, const std::wstring& firmware) const
{
    const std::string program =
        ConsoleNativePath(utilsOrvena::GetApplicationPath().str() + L"AmuletProgrammer.exe").string();
    std::vector<std::string> arguments{"AmuletProgrammer.exe", "/CAL", "/COM" + std::to_string(port), "/NW",
                                       "/F70", "/H240", "/P", "/W320", "/YPOS", "/K4", "/C90",
                                       platform::toUtf8(firmware.c_str())};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return platform::startProgram(program.c_str(), argv.data());
}

bool CAmuletControl::ReopenAfterFlashing(int port)
{
    for (int attempt = 0; attempt < kAmuletReopenAttempts; ++attempt) {
        if (OpenPort(port, 0, 1))
            return true;
        ConsoleTiming::Sleep(500);
    }
    return false;
}

int CAmuletControl::FlashLCD(int force)
{
    const int port = ConsoleGetProfileInt(kAmuletHwOptions, L"AmuletPort", 0);
    if (!force && !NeedsFlashing(GetLocalFirmwareVersion()))
        return 1;
    ClosePort();
    const std::wstring firmware = SaveFirmwareToDisk();
    CMessageBoxThread* wait = nullptr;
    bool started = false;
    if (!firmware.empty()) {
        RewriteProgrammerSettings(port);
        wait = BeginSuspendedThread<CMessageBoxThread>();
        if (wait) {
            wait->SetMessage(L"Flashing the Touch Screen.  Please wait...");
            wait->ResumeThread();
        }
        started = StartProgrammer(port, firmware);
        if (!started)
            CONSOLE_LOG(LOG_ERROR)(L"FlashLCD - AmuletProgrammer.exe could not be started");
        ConsoleTiming::Sleep(10000);
    }
    const bool reopened = ReopenAfterFlashing(port);
    if (wait)
        wait->PostThreadMessage(WM_QUIT, 0, 0);
    if (started) {
        CManageDllResourceState resources(CWidgetsApp::Module());
        CCustomMessageBox box(CWnd::FromHandle(nullptr));
        box.SetMessage(L"Follow the instructions on the Touch Screen to calibrate it. This step is necessary "
                       L"before the system can continue.");
        box.SetOKTimeout(static_cast<int>(ConsoleTiming::Scaled(20000)));
        box.DoModal();
    }
    return reopened ? 1 : 0;
}
