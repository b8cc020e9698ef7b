#include "console/TouchSerialDriver.h"

#include "commonui/utilsOrvena.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleProfile.h"
#include "foundation/CriticalSectionLock.h"
#include "sysutil/FTDIPort.h"
#include "sysutil/sysutil.h"

#include <memory>
#include <set>

namespace {

constexpr const wchar_t* kDriverHwOptions = L"System\\HW Options";
constexpr int kDriverBaud = 38400;
constexpr unsigned kConfigurationByte = 32;
constexpr unsigned kConfigurationPair = 33;
constexpr unsigned kDisplayTypeAt = 35;
constexpr unsigned char kVelmoraMark = 0xAA;

const unsigned char kDefaultBlock[30] = {0x31, 0xF0, 0x18, 0x10, 0x05, 0x1C, 0x05, 0x80, 0x80, 0x80,
                                         0x00, 0x00, 0x00, 0x36, 0x12, 0x00, 0x20, 0x00, 0x00, 0x00,
                                         0xFE, 0x00, 0x00, 0x00, 0x04, 0x04, 0x04, 0x11, 0x26, 0x00};
const unsigned char kQuarroBlock[48] = {0x41, 0xE0, 0xA0, 0x80, 0x99, 0x99, 0x99, 0x00, 0x40, 0x00, 0x40, 0x00,
                                        0x40, 0x20, 0x40, 0x40, 0x00, 0xA9, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x08, 0x14, 0x02, 0x06, 0xFF, 0x20, 0x0A, 0x60, 0xFC, 0x04, 0x20, 0xFE,
                                        0x72, 0x08, 0x80, 0x70, 0xDE, 0x03, 0x20, 0x02, 0x58, 0x18, 0x00, 0x00};

struct DriverRegisterValue {
    const wchar_t* name;
    int fpgaDefault;
    int otherDefault;
};

constexpr DriverRegisterValue kRedBrightness{L"TouchScreenBrightnessRed", 64, 127};
constexpr DriverRegisterValue kGreenBrightness{L"TouchScreenBrightnessGreen", 64, 127};
constexpr DriverRegisterValue kBlueBrightness{L"TouchScreenBrightnessBlue", 64, 127};
constexpr DriverRegisterValue kRedContrast{L"TouchScreenContrastRed", 153, 127};
constexpr DriverRegisterValue kGreenContrast{L"TouchScreenContrastGreen", 153, 127};
constexpr DriverRegisterValue kBlueContrast{L"TouchScreenContrastBlue", 153, 127};
constexpr DriverRegisterValue kBacklight{L"TouchScreenBacklightBrightness", 173, 105};

void writeRegisterValue(const DriverRegisterValue& value, unsigned char level)
{
    sysutil::WriteProfileInt(kDriverHwOptions, value.name, level);
}

} // namespace

CTouchSerialDriver* CTouchSerialDriver::m_instance = nullptr;

CTouchSerialDriver* CTouchSerialDriver::GetInstance()
{
    if (!m_instance)
        m_instance = new CTouchSerialDriver;
    return m_instance;
}

void CTouchSerialDriver::DestroyInstance()
{
    delete m_instance;
    m_instance = nullptr;
}

CTouchSerialDriver::CTouchSerialDriver() = default;
CTouchSerialDriver::~CTouchSerialDriver() = default;

std::vector<int> CTouchSerialDriver::Candidates(int start, int saved, int last, int repeat) const
{
    std::vector<int> ports;
    if (saved >= 0)
        for (int i = 0; i < repeat; ++i)
            ports.push_back(saved);
    const std::set<long> scanners = FTDIPort::GetDIZEPortNumbers();
    for (int port = start; port <= last; ++port)
        if (port == start || scanners.count(port) == 0)
            ports.push_back(port);
    return ports;
}

bool CTouchSerialDriver::Identify(int port)
{
    CONSOLE_LOG(LOG_INFO)(L"Opened COM%d successfully.", port);
    DisableTouchScreen();
    const int state = GetProgramState();
    CONSOLE_LOG(LOG_INFO)(L"The device returned a Program State of 0x%x.", state);
    CheckEEPROM();
    return isValidProgramState(state) && GetConsoleType() != eConsoleUnknown;
}

int CTouchSerialDriver::FindTouchscreen()
{
    if (IsOpen()) {
        CONSOLE_LOG(LOG_WARN)(
            L"An attempt to find the touch screen was made but a touch screen (type = 0x%x) has already been found.",
            GetLcdType());
        return GetLcdType();
    }
    SetLcdType(0);
    const int start = ConsoleGetProfileInt(kDriverHwOptions, L"TouchScreenDefaultStartPort", 1);
    const int saved = ConsoleGetProfileInt(kDriverHwOptions, L"TouchScreenSerialPort", -1);
    const int last = ConsoleGetProfileInt(kDriverHwOptions, L"TouchScreenPortTestCount", 20);
    const int repeat = ConsoleGetProfileInt(kDriverHwOptions, L"TouchScreenProvenRepeatCount", 3);
    CONSOLE_LOG(LOG_INFO)(L"Searching COM ports for the touch screen.");
    CONSOLE_LOG(LOG_INFO)(L"Saved port COM%d, tried %d times; scan from COM%d to COM%d.", saved >= 0 ? saved : start,
                          repeat, start, last);
    for (int port : Candidates(start, saved, last, repeat)) {
        Close();
        if (!Open(port, kDriverBaud)) {
            CONSOLE_LOG(LOG_INFO)(L"Failed to open COM%d.", port);
            continue;
        }
        if (!Identify(port)) {
            CONSOLE_LOG(LOG_INFO)(L"The device found on COM%d is not a touch screen.", port);
            SetLcdType(0);
            continue;
        }
        CONSOLE_LOG(LOG_INFO)(L"Detected touch screen on port %d.", port);
        CONSOLE_LOG(LOG_INFO)(L"The detected touch screen is type 0x%x.", GetLcdType());
        m_displayType = static_cast<int>(ReadEEPROM(kDisplayTypeAt));
        CONSOLE_LOG(LOG_INFO)(L"Display type = 0x%x.", m_displayType);
        if (Initialize(0)) {
            CONSOLE_LOG(LOG_INFO)(L"Successfully Initialized the touch screen.");
            ResetTouch();
            InitRegisters();
            BacklightInit();
            sysutil::WriteProfileInt(kDriverHwOptions, L"TouchScreenSerialPort", port);
        } else {
            CONSOLE_LOG(LOG_ERROR)(L"Failed to Initialize the touch screen.");
            SetLcdType(0);
        }
        break;
    }
    if (GetLcdType() != 0)
        CONSOLE_LOG(LOG_INFO)(L"Successfully connected to the touch screen.");
    else
        CONSOLE_LOG(LOG_ERROR)(L"Failed to connect to the touch screen.");
    return GetLcdType();
}

int CTouchSerialDriver::CheckEEPROM()
{
    const unsigned type = ReadEEPROM(0);
    const unsigned mark = ReadEEPROM(8);
    const int tellsModel = mark == kVelmoraMark ? eConsoleVelmora : eConsoleWQZ;
    if (type == 171) {
        CONSOLE_LOG(LOG_INFO)(L"The touch screen is an NEC NL6448BC26-01.");
        SetLcdType(171);
        SetConsoleType(tellsModel);
    } else if (type == 187) {
        CONSOLE_LOG(LOG_INFO)(L"The touch screen is an NEC NL6448BC26-09.");
        SetLcdType(187);
        SetConsoleType(tellsModel);
    } else if (type == 203) {
        CONSOLE_LOG(LOG_INFO)(L"The touch screen is an NEC NL6448BC26-30D.");
        SetLcdType(203);
        SetConsoleType(eConsoleQuarro);
    } else {
        CONSOLE_LOG(LOG_WARN)(L"The touch screen is an Unknown model.");
        SetLcdType(0);
    }
    const wchar_t* name = utilsOrvena::MapConsoleName(static_cast<EConsoleType>(GetConsoleType()));
    CONSOLE_LOG(LOG_INFO)(L"Detected %s console", name ? name : L"");
    return GetLcdType();
}

int CTouchSerialDriver::WriteEEPROM(unsigned address, unsigned count, const unsigned char* bytes)
{
    for (unsigned i = 0; i < count; ++i)
        if (!CTouchSerial::WriteEEPROM(address + i, bytes[i]))
            return 0;
    return 1;
}

int CTouchSerialDriver::InitEEPROM()
{
    unsigned char* raw = nullptr;
    unsigned long length = 0;
    const bool present = sysutil::GetProfileBinary(kDriverHwOptions, L"ConsoleEepromValues", &raw, &length) != 0;
    const std::unique_ptr<unsigned char[]> values(raw);
    const bool quarro = GetConsoleType() == eConsoleQuarro;
    const unsigned char* block = quarro ? kQuarroBlock : kDefaultBlock;
    unsigned blockLength = quarro ? sizeof kQuarroBlock : sizeof kDefaultBlock;
    if (present && values && length > 0) {
        // The firmware location records start at 256: a block that would
        // reach them is refused, so that it cannot break the next reload.
        if (kRegisterBlock + length > kLocationRecords) {
            CONSOLE_LOG(LOG_ERROR)(L"ConsoleEepromValues of %d bytes would overwrite the firmware records; "
                                   L"the default block is written instead.",
                                   static_cast<int>(length));
        } else {
            block = values.get();
            blockLength = static_cast<unsigned>(length);
        }
    }
    const unsigned char pair[2] = {static_cast<unsigned char>(quarro ? 0x38 : 0x28),
                                   static_cast<unsigned char>(quarro ? 0x78 : 0x68)};
    const unsigned char first = 0xAD;
    CriticalSectionLock lock(BoardLock());
    const bool done = WriteEEPROM(kConfigurationPair, 2, pair) && WriteEEPROM(kConfigurationByte, 1, &first) &&
                      WriteEEPROM(kRegisterBlock, blockLength, block);
    if (!done) {
        CONSOLE_LOG(LOG_ERROR)(L"EEPROM Initialization failed.");
        return 0;
    }
    CONSOLE_LOG(LOG_INFO)(L"EEPROM Initialization succeeded.");
    return 1;
}

int CTouchSerialDriver::InitRegisters()
{
    CriticalSectionLock lock(BoardLock());
    bool all = true;
    if (!InitLcd()) {
        CONSOLE_LOG(LOG_ERROR)(L"LCD Init failed.");
        all = false;
    }
    if (!(SetRedBrightness(ReadRedBrightness()) && SetGreenBrightness(ReadGreenBrightness()) &&
          SetBlueBrightness(ReadBlueBrightness()))) {
        CONSOLE_LOG(LOG_ERROR)(L"Brightness Registers Init failed.");
        all = false;
    }
    if (!(SetRedContrast(ReadRedContrast()) && SetGreenContrast(ReadGreenContrast()) &&
          SetBlueContrast(ReadBlueContrast()))) {
        CONSOLE_LOG(LOG_ERROR)(L"Contrast Registers Init failed.");
        all = false;
    }
    if (!SetBacklight(ReadBacklight())) {
        CONSOLE_LOG(LOG_ERROR)(L"Backlight Registers Init failed.");
        all = false;
    }
    if (!TurnBacklightOn(true)) {
        CONSOLE_LOG(LOG_ERROR)(L"Backlight Power On failed.");
        all = false;
    }
    return all ? 1 : 0;
}

bool CTouchSerialDriver::SetDisplayType(TouchScreenDisplayType type)
{
    const unsigned value = static_cast<unsigned>(type);
    const unsigned char bytes[4] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
                                    static_cast<unsigned char>((value >> 16) & 0xFF),
                                    static_cast<unsigned char>((value >> 24) & 0xFF)};
    const bool done = WriteEEPROM(kDisplayTypeAt, 4, bytes) && InitEEPROM() && InitRegisters();
    m_displayType = static_cast<int>(ReadEEPROM(kDisplayTypeAt));
    CONSOLE_LOG(LOG_INFO)(L"Display type = 0x%x.", m_displayType);
    return done;
}

void CTouchSerialDriver::RestoreDefaults()
{
    for (const DriverRegisterValue* value : {&kRedBrightness, &kGreenBrightness, &kBlueBrightness, &kRedContrast,
                                             &kGreenContrast, &kBlueContrast, &kBacklight})
        writeRegisterValue(*value, static_cast<unsigned char>(hasFPGA() ? value->fpgaDefault : value->otherDefault));
}

int CTouchSerialDriver::CheckFirmwareCRC()
{
    const int console = ReadCRC();
    int local = 0;
    return LocalFirmwareCrc(local) && local == console ? 1 : 0;
}

unsigned char CTouchSerialDriver::ReadRegisterValue(const wchar_t* name, int fpgaDefault, int otherDefault) const
{
    return static_cast<unsigned char>(
        ConsoleGetProfileInt(kDriverHwOptions, name, hasFPGA() ? fpgaDefault : otherDefault) & 0xFF);
}

unsigned char CTouchSerialDriver::ReadRedBrightness() const
{
    return ReadRegisterValue(kRedBrightness.name, kRedBrightness.fpgaDefault, kRedBrightness.otherDefault);
}
void CTouchSerialDriver::WriteRedBrightness(unsigned char value) { writeRegisterValue(kRedBrightness, value); }

unsigned char CTouchSerialDriver::ReadGreenBrightness() const
{
    return ReadRegisterValue(kGreenBrightness.name, kGreenBrightness.fpgaDefault, kGreenBrightness.otherDefault);
}
void CTouchSerialDriver::WriteGreenBrightness(unsigned char value) { writeRegisterValue(kGreenBrightness, value); }

unsigned char CTouchSerialDriver::ReadBlueBrightness() const
{
    return ReadRegisterValue(kBlueBrightness.name, kBlueBrightness.fpgaDefault, kBlueBrightness.otherDefault);
}
void CTouchSerialDriver::WriteBlueBrightness(unsigned char value) { writeRegisterValue(kBlueBrightness, value); }

unsigned char CTouchSerialDriver::ReadRedContrast() const
{
    return ReadRegisterValue(kRedContrast.name, kRedContrast.fpgaDefault, kRedContrast.otherDefault);
}
void CTouchSerialDriver::WriteRedContrast(unsigned char value) { writeRegisterValue(kRedContrast, value); }

unsigned char CTouchSerialDriver::ReadGreenContrast() const
{
    return ReadRegisterValue(kGreenContrast.name, kGreenContrast.fpgaDefault, kGreenContrast.otherDefault);
}
void CTouchSerialDriver::WriteGreenContrast(unsigned char value) { writeRegisterValue(kGreenContrast, value); }

unsigned char CTouchSerialDriver::ReadBlueContrast() const
{
    return ReadRegisterValue(kBlueContrast.name, kBlueContrast.fpgaDefault, kBlueContrast.otherDefault);
}
void CTouchSerialDriver::WriteBlueContrast(unsigned char value) { writeRegisterValue(kBlueContrast, value); }

unsigned char CTouchSerialDriver::ReadBacklight() const
{
    return ReadRegisterValue(kBacklight.name, kBacklight.fpgaDefault, kBacklight.otherDefault);
}
void CTouchSerialDriver::WriteBacklight(unsigned char value) { writeRegisterValue(kBacklight, value); }
