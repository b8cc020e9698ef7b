/*
 * Takes a console board from a closed port to a polled one, and down again. Connect sets the
 * order: find a port, settle the model, load that model's maps, run Initialize, reset the inputs,
 * start polling. The file patterns, encoder count and section ids used here come from the map
 * file, so LoadConsoleMaps has to run before the code that relies on them. Board requests share
 * one port with the polling thread, which is why the status report suspends polling while it is
 * built.
 */
#include "console/TovixSerialDriver.h"

#include "console/ConsoleLog.h"
#include "console/ConsoleProfile.h"
#include "console/ConsoleTiming.h"
#include "console/ConsoleUtility.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/FTDIPort.h"
#include "sysutil/sysutil.h"

#include <fnmatch.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr const wchar_t* kTovixRevisions = L"System\\Revisions";
constexpr const wchar_t* kTovixHwOptions = L"System\\HW Options";
constexpr uint8_t kTovixFpgaStatus = 44, kTovixFpgaStatusReply = 211;
constexpr uint8_t kTovixData = 36, kTovixDataReply = 219;
constexpr int kTovixProductIdVelmora = 170;
constexpr int kTovixLastScanPort = 20;
constexpr int kTovixCaliperSet = 81;
constexpr int kTovixCaliperNext = 83;
constexpr int kTovixButtonUpdate = 86;

// The ids are loaded from the map file at run time, so they are compared one after the other
// instead of serving as case labels. If two ids are equal, the first test wins.
const wchar_t* sectionName(int section, int boot, int without, int with)
{
    if (section == boot)
        return L"Boot Section";
    if (section == without)
        return L"Application Section (No FPGA)";
    if (section == with)
        return L"Application Section (FPGA)";
    return L"Unknown";
}

} // namespace

cSignal<void, const std::wstring&, const std::wstring&> CTovixSerialDriver::m_consoleKeySignal;
// 128 is the centre OnOEDataChange also writes back after a reset. Starting from zero, a first
// reading of 128 would look like a turn of 128 steps.
std::array<uint8_t, CTovixSerialDriver::kMaxEncoders> CTovixSerialDriver::m_previousEncoders = [] {
    std::array<uint8_t, kMaxEncoders> positions{};
    positions.fill(128);
    return positions;
}();

CTovixSerialDriver::CTovixSerialDriver(bool jxb)
    : m_jxb(jxb)
{
    // The product id cannot be read before the port is open, so a board that is not a JXB starts
    // with the Velmora file information. Connect loads again for the detected model, this time
    // with the LED, key and encoder maps.
    LoadConsoleMaps(jxb ? eConsoleJXB : eConsoleVelmora, false);
}

CTovixSerialDriver::~CTovixSerialDriver()
{
    // The thread uses the port and the action map, so it has to end before either goes. The LED
    // patterns follow while the port is still open.
    ClosePolling();
    if (IsOpen()) {
        SpecialLEDCommand(kAllOff);
        SpecialLEDCommand(kShutDown);
    }
    ClearActions();
    CSerialDriver::Close();
}

bool CTovixSerialDriver::IsTovixToggleSwitch(const std::string& name)
{
    // Matches anywhere in the name, trailing space included. OnKEYDataChange lets keys with such
    // names act again while they are held.
    return name.find("Increase ") != std::string::npos || name.find("Decrease ") != std::string::npos;
}

int CTovixSerialDriver::Connect()
{
    // The default of -1 means no forced port. A value of 0 or more opens that port and skips the
    // search.
    const int forcedPort = sysutil::GetProfileIntW(kTovixRevisions, L"ForceTechboardPort_Tovix", -1);
    if (forcedPort >= 0)
        OpenPort(forcedPort, 1);
    else
        Open();
    // Tests the port and not the result of Open, which is also 0 when the port was open already.
    // Leaving here keeps the stored reload flag as it was.
    if (!IsOpen())
        return 0;
    // Connect writes back the first of these values but not the Brute one, which therefore forces
    // a reload on each Connect for as long as it stays set.
    const bool forceReload = sysutil::GetProfileIntW(kTovixRevisions, L"ForceTechboardReload_Tovix", 0) ||
                             sysutil::GetProfileIntW(kTovixRevisions, L"ForceTechboardReloadBrute_Tovix", 0);
    EConsoleType model = eConsoleJXB;
    if (!m_jxb)
        model = ReadEEPROM(kProductId) == kTovixProductIdVelmora ? eConsoleVelmora : eConsoleWQZ;
    // Has to come before StartPolling, which compares the board's section with an id loaded here
    // and sizes its replies by the encoder count.
    LoadConsoleMaps(model, true);
    LoadActionMap();
    CONSOLE_LOG(LOG_INFO)(L"Detected %s Console", utilsOrvena::MapConsoleName(model));
    utilsOrvena::SetConsoleType(model);
    int result = 0;
    if (Initialize(forceReload ? 1 : 0)) {
        ResetOpticalEncoders();
        ResetTechboardInput();
        InitLED();
        result = StartPolling();
    }
    // Carries the outcome over to the next Connect: polling that started clears the flag, while a
    // failed Initialize or StartPolling sets it and so forces a reload next time.
    WriteConsoleProfileInt(kTovixRevisions, L"ForceTechboardReload_Tovix", result == 1 ? 0 : 1);
    return result;
}

// The saved port is tried first, even if a scanner is listed on it. Then come ports 1 to 20
// without the scanner ports: with scanners on 3, the order is 1, 2, 4, 5 and so on. A port found
// this way is saved, so the next search starts with it.
bool CTovixSerialDriver::OpenPass(const std::set<long>& scanners)
{
    const int saved = sysutil::GetProfileIntW(kTovixHwOptions, L"ConsoleSerialPort_Tovix", 0);
    if (OpenPort(saved, 0))
        return true;
    for (int port = 1; port <= kTovixLastScanPort; ++port) {
        if (scanners.count(port))
            continue;
        if (OpenPort(port, 0)) {
            WriteConsoleProfileInt(kTovixHwOptions, L"ConsoleSerialPort_Tovix", port);
            return true;
        }
    }
    return false;
}

// Returns 1 when this call opened a port, and 0 both when none was found and when one was open
// before.
int CTovixSerialDriver::Open()
{
    if (IsOpen())
        return 0;
    const std::set<long> scanners = FTDIPort::GetDIZEPortNumbers();
    if (!OpenPass(scanners)) {
        CONSOLE_LOG(LOG_WARN)(L"Could not locate a serial console on the first pass.  Attempting a second pass");
        ConsoleTiming::Sleep(2000);
        OpenPass(scanners);
    }
    return IsOpen() ? 1 : 0;
}

int CTovixSerialDriver::ReadFPGAStatus()
{
    uint8_t status[255] = {};
    // The length is masked to one byte, so it cannot exceed the 255 bytes of the buffer. The
    // status byte is looked at only after a successful request.
    return Request(kTovixFpgaStatus, nullptr, 0, kTovixFpgaStatusReply, static_cast<uint8_t>(m_fpgaStatusLength & 0xFF),
                   100, status) &&
                   status[0] == 1
               ? 1
               : 0;
}

// The buffer must hold the encoder count plus 13 bytes, which is 24 for eleven encoders.
int CTovixSerialDriver::RequestTBData(unsigned char* buffer)
{
    return Request(kTovixData, nullptr, 0, kTovixDataReply, static_cast<uint8_t>((m_encoderCount + 13) & 0xFF), 100,
                   buffer);
}

// Returns the full path of the first regular file whose name matches the wildcard pattern,
// ignoring case. The result is empty when nothing matches or the folder cannot be read.
std::wstring CTovixSerialDriver::GetFlashPath(const std::wstring& pattern) const
{
    if (pattern.empty())
        return {};
    const std::filesystem::path folder = ConsoleFirmwareFolder();
    const std::string wanted = platform::toUtf8(pattern);
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (entry->is_regular_file(error))
            names.push_back(entry->path().filename().string());
    // Directory order is unspecified, so sorting makes the choice repeatable. The order is by
    // character, not by number: "fw10" comes before "fw9".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (fnmatch(wanted.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return platform::fromUtf8((folder / name).string());
    return {};
}

// On success the caller owns the array and releases it with delete[]. On failure the pointer is
// null and the result 0. The extra bytes after the content are zero and are not counted in the
// result.
unsigned CTovixSerialDriver::LoadFile(const std::wstring& pattern, unsigned char** bytes, unsigned extra) const
{
    *bytes = nullptr;
    const std::wstring path = GetFlashPath(pattern);
    if (path.empty())
        return 0;
    std::ifstream file(std::filesystem::path(platform::toUtf8(path)), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reading through stream buffer iterators does not set the stream's state, so this catches a
    // file that did not open.
    if (!file.good() && !file.eof())
        return 0;
    if (content.empty())
        return 0;
    *bytes = new unsigned char[content.size() + extra]();
    std::copy(content.begin(), content.end(), *bytes);
    return static_cast<unsigned>(content.size());
}

unsigned CTovixSerialDriver::LoadFPGAFromDisk(unsigned char** bytes)
{
    return LoadFile(m_fpgaPattern, bytes, 0);
}

unsigned CTovixSerialDriver::LoadFirmwareFromDisk(char** text)
{
    unsigned char* bytes = nullptr;
    // The one extra zero byte terminates the text; the length leaves it out.
    const unsigned length = LoadFile(m_firmwarePattern, &bytes, 1);
    *text = reinterpret_cast<char*>(bytes);
    return length;
}

int CTovixSerialDriver::ResetOpticalEncoders()
{
    return ResetEncoders(static_cast<unsigned char>(m_encoderCount)) ? 1 : 0;
}

void CTovixSerialDriver::GetTGC(unsigned char values[8]) const
{
    // Pairs with the relaxed stores in DecodeReply: each value is whole, but the eight may come
    // from two different replies.
    for (std::size_t i = 0; i < m_tgc.size(); ++i)
        values[i] = m_tgc[i].load(std::memory_order_relaxed);
}

int CTovixSerialDriver::IsOpened() const
{
    return IsOpen() ? 1 : 0;
}

void CTovixSerialDriver::Close()
{
    CSerialDriver::Close();
}

void CTovixSerialDriver::HandleMouse(UINT message, int, const CPoint& point)
{
    const int packed = PackConsolePoint(point);
    if (message == WM_LBUTTONDOWN) {
        // Outside measurement mode a left click does nothing. Inside it, the set action has to be
        // posted before the next action, both with the same point.
        if (ConsoleUtility::IsUserModeMeasurements()) {
            ConsoleUtility::PostZoneAction(kTovixCaliperSet, packed, 0);
            ConsoleUtility::PostZoneAction(kTovixCaliperNext, packed, 0);
        }
    } else if (message == WM_RBUTTONDOWN) {
        ConsoleUtility::PostApplicationAction(kTovixButtonUpdate, packed);
    }
}

std::wstring CTovixSerialDriver::StatusText()
{
    const bool active = m_threadRunning.load();
    const int section = ReadSection();
    unsigned char log[8] = {};
    // A failed read may have filled part of the log, so it is reported as all zeros.
    if (!ReadErrorLog(log))
        std::fill(std::begin(log), std::end(log), 0);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = {};
    asctime_r(&local, stamp);
    std::wstring text = platform::wformat(
        L"Time of Report: %S\n\nSoftware Version: %s\nEEPROM values:\n\tFirmware Version: %d\n\tApplication Code "
        L"Ending Address: %#x\n\tFPGA Code Version: %d\n\tFPGA Code Starting Address: %#x\n\tFPGA Code Ending "
        L"Address: %#x\n\tFPGA Code Length: %#x\n\tProduct ID: %d\n\tSerial ID: %d\n\tHardware ID: %d\n\tMode "
        L"Selection: %#x\n\nPolling Thread Status: %s\nProgram State: %s\nCOM Port: %d\nConsole CRC Check: "
        L"%#x\nConsole Error Log: %#02x %#02x %#02x %#02x %#02x %#02x %#02x %#02x\n",
        stamp, L"", static_cast<int>(ReadEEPROMField(kFirmwareVersion, 1)),
        static_cast<int>(ReadEEPROMField(kApplicationEnd, 3)), static_cast<int>(ReadEEPROMField(kFpgaVersion, 1)),
        static_cast<int>(ReadEEPROMField(kFpgaStart, 3)), static_cast<int>(ReadEEPROMField(kFpgaEnd, 3)),
        static_cast<int>(ReadEEPROMField(kFpgaLength, 3)), static_cast<int>(ReadEEPROMField(kProductId, 1)),
        static_cast<int>(ReadEEPROMField(kSerialId, 2)), static_cast<int>(ReadEEPROMField(kHardwareId, 1)),
        static_cast<int>(ReadEEPROMField(kModeSelection, 1)), active ? L"Active" : L"Inactive",
        sectionName(section, m_bootSection, m_applicationWithoutFpga, m_applicationWithFpga), GetPort(),
        ConsoleCrc(), log[0], log[1], log[2], log[3], log[4], log[5], log[6], log[7]);
    text += platform::wformat(L"\n\nLast 10 Commands:\n1. %s\n2. %s\n3. %s\n4. %s\n5. %s\n", History(0).c_str(),
                              History(1).c_str(), History(2).c_str(), History(3).c_str(), History(4).c_str());
    text += platform::wformat(L"6. %s\n7. %s\n8. %s\n9. %s\n10. %s", History(5).c_str(), History(6).c_str(),
                              History(7).c_str(), History(8).c_str(), History(9).c_str());
    return text;
}

// Each line feed becomes a carriage return and line feed. A null buffer asks for the length, which
// excludes the terminator, so the caller needs room for one more character.
UINT CTovixSerialDriver::GetStatus(wchar_t* buffer, UINT size)
{
    // StatusText sends several requests to the board; holding the polling thread off for the whole
    // report keeps its request and reply from falling among them.
    SuspendPolling();
    const std::wstring report = StatusText();
    ResumePolling();
    std::wstring text;
    for (wchar_t c : report) {
        if (c == L'\n')
            text += L'\r';
        text += c;
    }
    if (!buffer)
        return static_cast<UINT>(text.size());
    // With a size of 10, at most nine characters are copied and the terminator goes to index 9 or
    // earlier. With a size of 0 nothing is written.
    const UINT copied = std::min(static_cast<UINT>(text.size()), size == 0 ? 0 : size - 1);
    std::copy_n(text.c_str(), copied, buffer);
    if (size > 0)
        buffer[copied] = L'\0';
    return copied;
}
