#include "console/TouchSerial.h"

#include "commonui/utilsOrvena.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleProfile.h"
#include "console/FirmwareCrc16.h"
#include "console/FirmwareHexRecords.h"
#include "platform/Utf8.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr unsigned long kFlashTimeout = 1000;
constexpr unsigned long kCrcTimeout = 50000;
constexpr unsigned long kFpgaLoadTimeout = 10000;
constexpr unsigned long kFpgaLowest = 0x1000;
constexpr unsigned long kFpgaLimit = 0x1E000;
// The application and the FPGA share the flash below the boot loader.
constexpr std::size_t kFlashSize = kFpgaLimit;
constexpr std::size_t kFpgaHeaderBase = 61;
constexpr std::size_t kFpgaHeaderLengthAt = 15;
constexpr std::size_t kFpgaPiece = 250;

// Reads a whole file into a new array, with extra zero bytes at its end.
unsigned touchReadFile(const std::wstring& path, unsigned char** out, std::size_t extra)
{
    *out = nullptr;
    if (path.empty())
        return 0;
    std::ifstream file(ConsoleNativePath(path), std::ios::binary | std::ios::ate);
    if (!file)
        return 0;
    const std::streamoff length = file.tellg();
    if (length <= 0)
        return 0;
    auto bytes = std::make_unique<unsigned char[]>(static_cast<std::size_t>(length) + extra);
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.get()), length))
        return 0;
    *out = bytes.release();
    return static_cast<unsigned>(length);
}

// The firmware file's records; present tells whether the file gave any text.
FirmwareHexRecords::Result touchFirmwareRecords(CTouchSerial& board, FirmwareHexRecords& records, bool& present)
{
    unsigned char* raw = nullptr;
    const unsigned length = board.LoadFirmwareFromFile(&raw);
    const std::unique_ptr<unsigned char[]> text(raw);
    present = length > 0;
    return records.Parse(present ? reinterpret_cast<const char*>(text.get()) : "", length);
}

} // namespace

std::wstring CTouchSerial::GetFlashPath(const wchar_t* name) const
{
    if (!name)
        return {};
    const std::filesystem::path path = ConsoleFirmwareFolder() / platform::toUtf8(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    return platform::fromUtf8(path.string());
}

unsigned CTouchSerial::LoadFirmwareFromFile(unsigned char** out)
{
    const wchar_t* name = nullptr;
    if (m_consoleType == eConsoleQuarro)
        name = L"halcyr.hex";
    else if (m_consoleType == eConsoleWQZ)
        name = L"lcd_touch.hex";
    else if (m_consoleType == eConsoleVelmora)
        name = L"lcd_touch_v3.hex";
    return touchReadFile(GetFlashPath(name), out, 1);
}

unsigned CTouchSerial::LoadFPGAFromFile(unsigned char** out)
{
    return touchReadFile(GetFlashPath(L"halcyr_rs232.bit"), out, 0);
}

bool CTouchSerial::SendFlashExAddress(int extendedAddress)
{
    const unsigned char data[2] = {0, static_cast<unsigned char>(extendedAddress & 0xFF)};
    const CCmdResult result = Request(50, data, 2, 1, kFlashTimeout);
    if (result.Failed())
        return false;
    if (result.GetData()[0] != (extendedAddress & 0xFF)) {
        CONSOLE_LOG(LOG_ERROR)(L"SendFlashExAddress/Expected return value was not recevied, expected %d but got %d instead.",
                               extendedAddress, static_cast<int>(result.GetData()[0]));
        return false;
    }
    return true;
}

bool CTouchSerial::SendFlashAddress(unsigned long address)
{
    if (!SendFlashExAddress(static_cast<int>((address >> 16) & 0xFF)))
        return false;
    const unsigned char data[2] = {static_cast<unsigned char>((address >> 8) & 0xFF),
                                   static_cast<unsigned char>(address & 0xFF)};
    return Request(48, data, 2, 3, kFlashTimeout).Succeeded();
}

bool CTouchSerial::FlashProgData(const unsigned char* data, unsigned char count)
{
    return Request(49, data, count, 4, kFlashTimeout).Succeeded();
}

bool CTouchSerial::DisableFlashWrite()
{
    return Request(51, nullptr, 0, 1, kFlashTimeout, ReplyTest::NotEquals, 0, L"DisableFlashWrite").Succeeded();
}

bool CTouchSerial::EnableFlashWrite()
{
    return Request(52, nullptr, 0, 0, kFlashTimeout).Succeeded();
}

bool CTouchSerial::LoadFPGAFromFlash()
{
    return Request(55, nullptr, 0, 4, kFpgaLoadTimeout, ReplyTest::NotEquals, 0, L"LoadFPGAFromFlash").Succeeded();
}

int CTouchSerial::ReadCRC()
{
    const CCmdResult result = Request(85, nullptr, 0, 2, kCrcTimeout);
    return result.Succeeded() ? result.GetData()[1] * 256 + result.GetData()[0] : 0;
}

unsigned long CTouchSerial::ReadField(const EepromField& field)
{
    return (static_cast<unsigned long>(ReadEEPROM(field.high)) << 16) |
           (static_cast<unsigned long>(ReadEEPROM(field.middle)) << 8) | ReadEEPROM(field.low);
}

bool CTouchSerial::WriteField(const EepromField& field, unsigned long value)
{
    return WriteEEPROM(field.middle, static_cast<unsigned char>((value >> 8) & 0xFF)) &&
           WriteEEPROM(field.low, static_cast<unsigned char>(value & 0xFF)) &&
           WriteEEPROM(field.high, static_cast<unsigned char>((value >> 16) & 0xFF));
}

unsigned long CTouchSerial::ReadFirmwareVersion()
{
    return ReadEEPROM(hasFPGA() ? 256 : 3);
}

bool CTouchSerial::WriteFirmwareVersion(unsigned char version)
{
    return WriteEEPROM(hasFPGA() ? 256 : 3, version);
}

unsigned long CTouchSerial::ReadAppCodeLastAddr()
{
    return hasFPGA() ? ReadField({259, 257, 258}) : ReadField({6, 5, 4});
}

bool CTouchSerial::WriteAppCodeLastAddr(unsigned long address)
{
    return hasFPGA() ? WriteField({259, 257, 258}, address) : WriteField({6, 5, 4}, address);
}

unsigned long CTouchSerial::ReadFPGACodeVersion()
{
    return ReadEEPROM(260);
}

bool CTouchSerial::WriteFPGACodeVersion(unsigned char version)
{
    return WriteEEPROM(260, version);
}

unsigned long CTouchSerial::ReadFPGACodeStartAddr()
{
    return ReadField({263, 261, 262});
}

bool CTouchSerial::WriteFPGACodeStartAddr(unsigned long address)
{
    return WriteField({263, 261, 262}, address);
}

unsigned long CTouchSerial::ReadFPGACodeLastAddr()
{
    return ReadField({266, 264, 265});
}

bool CTouchSerial::WriteFPGACodeLastAddr(unsigned long address)
{
    return WriteField({266, 264, 265}, address);
}

unsigned long CTouchSerial::ReadFPGACodeSize()
{
    return ReadField({269, 267, 268});
}

bool CTouchSerial::WriteFPGACodeSize(unsigned long size)
{
    return WriteField({269, 267, 268}, size);
}

// Sends every record of the firmware file. Each data record goes to the
// page that the last extended-address record selected.
bool CTouchSerial::UploadFirmwareRecords(const FirmwareHexRecords& records, bool complete,
                                         unsigned long& lastAddress, unsigned& page)
{
    for (const FirmwareHexRecord& record : records.Records()) {
        if (record.type == FirmwareHexRecord::kData) {
            if (!SendFlashAddress((static_cast<unsigned long>(page) << 16) | record.address) ||
                !FlashProgData(record.data.data(), static_cast<unsigned char>(record.data.size())))
                return false;
            if (!record.data.empty())
                lastAddress = record.address + record.data.size() - 1;
        } else if (record.type == FirmwareHexRecord::kSegment) {
            page = FirmwareHexRecords::SegmentPage(record);
            if (!SendFlashExAddress(static_cast<int>(page)))
                return false;
        } else if (record.type != FirmwareHexRecord::kEndOfFile) {
            CONSOLE_LOG(LOG_ERROR)(L"Invalid Firmware Format");
        }
    }
    // A record too long for the board or cut short fails the upload.
    return complete;
}

bool CTouchSerial::UploadFirmware()
{
    CONSOLE_LOG(LOG_INFO)(L"UploadFirmware Attempting to flash the firmware...");
    if (!IsOpen())
        return false;
    FirmwareHexRecords records;
    bool present = false;
    const bool complete = touchFirmwareRecords(*this, records, present) == FirmwareHexRecords::Result::Read;
    if (!present) {
        CONSOLE_LOG(LOG_ERROR)(L"UploadFirmware The firmware binary was invalid.");
        return false;
    }
    CONSOLE_LOG(LOG_INFO)(L"UploadFirmware Setting the Firmware Version to -1 in case of failure.");
    unsigned long lastAddress = 0;
    unsigned page = 0;
    const bool sent = WriteFirmwareVersion(255) && EnableFlashWrite() &&
                      UploadFirmwareRecords(records, complete, lastAddress, page) &&
                      DisableFlashWrite();
    if (!sent || !WriteFirmwareVersion(static_cast<unsigned char>(GetLocalFirmwareVersion())) ||
        !WriteAppCodeLastAddr((static_cast<unsigned long>(page) << 16) | lastAddress)) {
        if (!sent)
            DisableFlashWrite();
        CONSOLE_LOG(LOG_ERROR)(L"UploadFirmware Failed to flash the firmware.");
        return false;
    }
    CONSOLE_LOG(LOG_INFO)(L"UploadFirmware Successfully flashed the firmware with Version %d ending at 0x%x (ex 0x%x).",
                          GetLocalFirmwareVersion(), static_cast<unsigned>(lastAddress), page);
    return true;
}

bool CTouchSerial::UploadFPGA()
{
    CONSOLE_LOG(LOG_INFO)(L"UploadFPGA Attempting to flash the FPGA...");
    unsigned char* raw = nullptr;
    const unsigned length = LoadFPGAFromFile(&raw);
    const std::unique_ptr<unsigned char[]> file(raw);
    // A file too short for its own header holds no configuration.
    const std::size_t header = length > kFpgaHeaderLengthAt ? kFpgaHeaderBase + file[kFpgaHeaderLengthAt] : 0;
    if (length == 0 || header == 0 || header >= length) {
        CONSOLE_LOG(LOG_ERROR)(L"UploadFPGA The FPGA binary was invalid.");
        return false;
    }
    CONSOLE_LOG(LOG_INFO)(L"UploadFPGA Setting the FPGA Version to -1 in case of failure.");
    const unsigned long size = length - header;
    bool done = WriteFPGACodeVersion(255);
    unsigned long start = ReadAppCodeLastAddr() + 256;
    if (start % 2)
        ++start;
    done = done && start + size < kFpgaLimit && start > kFpgaLowest;
    if (done) {
        done = EnableFlashWrite() && SendFlashAddress(start);
        for (std::size_t at = header; done && at < length; at += kFpgaPiece) {
            const std::size_t piece = std::min<std::size_t>(kFpgaPiece, length - at);
            done = FlashProgData(file.get() + at, static_cast<unsigned char>(piece));
        }
        done = done && DisableFlashWrite();
    }
    const unsigned long last = start + size - 1;
    done = done && WriteFPGACodeVersion(static_cast<unsigned char>(GetLocalFPGAVersion())) &&
           WriteFPGACodeStartAddr(start) && WriteFPGACodeLastAddr(last) && WriteFPGACodeSize(size);
    if (!done) {
        DisableFlashWrite();
        CONSOLE_LOG(LOG_ERROR)(L"UploadFPGA Failed to flash the FPGA.");
        return false;
    }
    CONSOLE_LOG(LOG_INFO)(L"UploadFPGA Successfully flashed the FPGA with Version %d at 0x%x - 0x%x (%d).",
                          GetLocalFPGAVersion(), static_cast<unsigned>(start), static_cast<unsigned>(last),
                          static_cast<int>(size));
    return true;
}

bool CTouchSerial::VerifyFirmware(bool* aborted)
{
    if (aborted)
        *aborted = false;
    if (GetProgramState() != kBootloaderSection) {
        CONSOLE_LOG(LOG_INFO)(L"The touch screen is currently in Application Section; skipping firmware CRC verification.");
        return true;
    }
    CONSOLE_LOG(LOG_INFO)(L"Performing a firmware CRC verification.");
    int local = 0;
    if (!LocalFirmwareCrc(local)) {
        if (aborted)
            *aborted = true;
        CONSOLE_LOG(LOG_ERROR)(L"The firmware file could not be read as records; the check failed.");
        return false;
    }
    const int console = ReadCRC();
    if (console == 0)
        CONSOLE_LOG(LOG_ERROR)(L"CRC Checksum retrieval failed.");
    if (console == local) {
        CONSOLE_LOG(LOG_INFO)(L"The CRC-16 checksum matched ([console = %#x] == [Local = %#x]).  The firmware is valid.",
                              console, local);
        return true;
    }
    CONSOLE_LOG(LOG_WARN)(L"The CRC-16 checksum did not match ([console = %#x] != [Local = %#x]).  The firmware is invalid.",
                          console, local);
    return false;
}

bool CTouchSerial::LocalFirmwareCrc(int& crc)
{
    FirmwareHexRecords records;
    bool present = false;
    if (touchFirmwareRecords(*this, records, present) != FirmwareHexRecords::Result::Read)
        return false;
    const std::vector<uint8_t> image = records.FlashImage(kFlashSize);
    crc = FirmwareCrc16(image.data(), image.size());
    return true;
}
