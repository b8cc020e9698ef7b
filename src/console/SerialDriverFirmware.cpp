/*
 * Checks, writes and dumps the board's flash content. The HEX text or bitstream comes from the
 * derived driver and goes out in blocks between BeginProgramming and EndProgramming. The EEPROM
 * ties the two uploads together: the firmware upload stores where the application ends, and the
 * FPGA upload reads that to place the bitstream behind it. Firmware therefore has to be uploaded
 * before the FPGA.
 */
#include "console/SerialDriver.h"

#include "console/ConsoleLog.h"
#include "console/FirmwareCrc16.h"
#include "console/FirmwareHexRecords.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// The FPGA must lie between the application code and the end of the flash
// below the boot loader, which holds the application too.
constexpr unsigned kTbFpgaLowest = 0x1000;
constexpr unsigned kTbFpgaLimit = 0x1E000;
// The local CRC runs over an image of this size, 122880 bytes, so changing the limit changes the
// checksum too.
constexpr std::size_t kTbFlashSize = kTbFpgaLimit;
constexpr unsigned kTbFpgaHeaderBase = 61;
constexpr unsigned kTbFpgaHeaderLengthAt = 15;
constexpr unsigned kTbFpgaBlock = 254;

// Reads the firmware text through the driver into records.
FirmwareHexRecords::Result techboardFirmwareRecords(CSerialDriver& driver, FirmwareHexRecords& records,
                                                    bool& present)
{
    char* raw = nullptr;
    const unsigned length = driver.LoadFirmwareFromDisk(&raw);
    // Takes over the new[] buffer, so it is freed on every path out.
    const std::unique_ptr<char[]> text(raw);
    present = length > 0 && text;
    return records.Parse(present ? text.get() : "", present ? length : 0);
}

} // namespace

int CSerialDriver::VerifyFirmware()
{
    bool aborted = false;
    return CheckFirmware(aborted);
}

// Outside the boot section nothing is compared and the result is 1. In it, a 0 has two meanings:
// with aborted set the file could not be read and flashing makes no sense; without it the
// checksums differ and the firmware should be flashed.
int CSerialDriver::CheckFirmware(bool& aborted)
{
    aborted = false;
    if (!InBootSection())
        return 1;
    FirmwareHexRecords records;
    bool present = false;
    if (techboardFirmwareRecords(*this, records, present) != FirmwareHexRecords::Result::Read) {
        aborted = true;
        return 0;
    }
    const std::vector<uint8_t> image = records.FlashImage(kTbFlashSize);
    const unsigned local = FirmwareCrc16(image.data(), image.size());
    m_consoleCrc = ReadConsoleCRC();
    if (m_consoleCrc < 0)
        CONSOLE_LOG(LOG_ERROR)(L"Serial Console CRC Checksum retrieval failed");
    // A CRC that could not be read is -1, which matches no 16-bit checksum, so it counts as a
    // mismatch.
    if (m_consoleCrc == static_cast<int>(local)) {
        CONSOLE_LOG(LOG_INFO)(
            L"Serial Console - The CRC-16 checksum matched ([console = %#x] == [Local = %#x]).  The firmware is valid.",
            m_consoleCrc, local);
        return 1;
    }
    CONSOLE_LOG(LOG_WARN)(
        L"Serial Console - The CRC-16 checksum did not match ([console = %#x] != [Local = %#x]).  The firmware is invalid.",
        m_consoleCrc, local);
    return 0;
}

int CSerialDriver::UploadFirmware()
{
    if (!IsOpen())
        return 0;
    FirmwareHexRecords records;
    bool present = false;
    const FirmwareHexRecords::Result parsed = techboardFirmwareRecords(*this, records, present);
    if (!present)
        return 0;
    // The version is marked invalid first, so that an upload that fails
    // half-way is done again at the next start.
    if (WriteEEPROM(kFirmwareVersion, 255) && BeginProgramming() && parsed == FirmwareHexRecords::Result::Read &&
        UploadFirmwareRecords(records))
        return 1;
    EndProgramming();
    CONSOLE_LOG(LOG_ERROR)(L"Failed to upload console firmware");
    return 0;
}

int CSerialDriver::UploadFirmwareRecords(const FirmwareHexRecords& records)
{
    unsigned page = 0;
    unsigned last = 0;
    for (const FirmwareHexRecord& record : records.Records()) {
        switch (record.type) {
        case FirmwareHexRecord::kData:
            // The page goes with every address, so that a record after a
            // segment record lands on the page it selected.
            if (!SetWriteAddress((page << 16) | record.address) ||
                !WriteBlock(record.data.data(), static_cast<unsigned>(record.data.size())))
                return 0;
            // The offset of the last byte itself, not one past it: 16 bytes at 0x2000 give 0x200F.
            // The last data record decides, so the records have to come in rising order.
            last = record.address + static_cast<unsigned>(record.data.size()) - 1;
            break;
        case FirmwareHexRecord::kEndOfFile: break;
        case FirmwareHexRecord::kSegment:
            page = FirmwareHexRecords::SegmentPage(record);
            if (!SetAddressPage(page))
                return 0;
            break;
        default: CONSOLE_LOG(LOG_ERROR)(L"Invalid Firmware Format"); break;
        }
    }
    if (!EndProgramming())
        return 0;
    // The version replaces the 255 only after all blocks went out and programming ended. With page
    // 1 and last 0x200F the application end is stored as 0x01200F.
    return WriteEEPROM(kFirmwareVersion, m_expectedFirmwareVersion) &&
           WriteEEPROMField(kApplicationEnd, 3, (static_cast<unsigned long>(page) << 16) | last);
}

int CSerialDriver::UploadFPGA()
{
    unsigned char* raw = nullptr;
    const unsigned length = LoadFPGAFromDisk(&raw);
    const std::unique_ptr<unsigned char[]> bytes(raw);
    // No bitstream counts as success and leaves the board's FPGA and its stored version as they
    // are.
    if (length == 0 || !bytes)
        return 1;
    if (UploadFpgaBlocks(bytes.get(), length))
        return 1;
    EndProgramming();
    CONSOLE_LOG(LOG_ERROR)(L"UploadFPGA Failed to flash the FPGA.");
    return 0;
}

int CSerialDriver::UploadFpgaBlocks(const unsigned char* bytes, unsigned length)
{
    // 255 stays as the stored version until the end, so an upload that breaks off does not pass
    // for the expected one, as long as that is not 255 itself.
    if (!WriteEEPROM(kFpgaVersion, 255))
        return 0;
    // A file no longer than its header holds no bitstream.
    if (length <= kTbFpgaHeaderLengthAt)
        return 0;
    // The header's length varies with its byte 15: a value of 20 there means that the data starts
    // at 61 + 20 = 81.
    const unsigned header = kTbFpgaHeaderBase + bytes[kTbFpgaHeaderLengthAt];
    if (length <= header)
        return 0;
    const unsigned dataLength = length - header;
    const long applicationEnd = ReadEEPROMField(kApplicationEnd, 3);
    if (applicationEnd < 0)
        return 0;
    // Leaves a gap behind the application and rounds up to an even address: an end of 0x5001 gives
    // 0x5101, then 0x5102.
    unsigned start = static_cast<unsigned>(applicationEnd) + 256;
    start += start & 1u;
    // Checked before programming begins, so a bitstream that does not fit writes no flash.
    if (start <= kTbFpgaLowest || start + dataLength >= kTbFpgaLimit)
        return 0;
    if (!BeginProgramming() || !SetWriteAddress(start))
        return 0;
    // The address is set once before the loop and the blocks follow without one, so they have to
    // go out in order. 600 bytes make blocks of 254, 254 and 92.
    for (unsigned offset = 0; offset < dataLength; offset += kTbFpgaBlock)
        if (!WriteBlock(bytes + header + offset, std::min(kTbFpgaBlock, dataLength - offset)))
            return 0;
    if (!EndProgramming())
        return 0;
    // The end is inclusive: 600 bytes from 0x5102 end at 0x5359.
    return WriteEEPROM(kFpgaVersion, m_expectedFpgaVersion) && WriteEEPROMField(kFpgaStart, 3, start) &&
           WriteEEPROMField(kFpgaEnd, 3, start + dataLength - 1) && WriteEEPROMField(kFpgaLength, 3, dataLength);
}

// Reads one byte per request up to and including the application end, so an end of 0x5001 takes
// 20482 requests. The board is left in its boot section afterwards.
int CSerialDriver::DumpFirmware()
{
    if (!InBootSection() && !ReturnToBootSection())
        return 0;
    const long end = ReadEEPROMField(kApplicationEnd, 3);
    if (end < 0)
        return 0;
    std::vector<char> flash;
    // The file is opened only after the loop, so a read that fails leaves an earlier dump
    // untouched.
    for (long address = 0; address <= end; ++address) {
        const int byte = ReadFlashByte(static_cast<unsigned>(address));
        if (byte < 0)
            return 0;
        flash.push_back(static_cast<char>(byte));
    }
    if (kvzPath::getPath(kvzPath::Logs, L"").empty())
        return 0;
    const std::wstring path = kvzPath::getPath(kvzPath::Logs, L"techboard_firmware.bin");
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file.write(flash.data(), static_cast<std::streamsize>(flash.size()));
    return file.good() ? 1 : 0;
}
