/*
 * Loads bitstream files into FPGAs bit by bit and brings the boards up afterwards. LoadPCI runs
 * the sequence: the PCI firmware if asked for, then the board firmware, then the interrupts.
 * m_programShadow holds the program lines of the FPGAs, so that resetting one leaves the bits of
 * the others as they were. A finished load means that the data were sent; for the PCI firmware a
 * component test then decides whether it works.
 */
#include "hwdriver/KvzDriver.h"

#include "platform/FileName.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {
// Configuration data start this far past the header length in byte 15.
constexpr size_t kHeaderBase = 61;
constexpr size_t kHeaderLengthByte = 15;
} // namespace

std::wstring KvzDriver::firmwareFolder()
{
    return kvzPath::getPath(kvzPath::Firmware, L"");
}

bool KvzDriver::loadFirmwareProgram(int fpgaBit, const std::wstring& folder, const std::wstring& file)
{
    const std::wstring path = folder + file;
    kvzLogger::kvzLogHelper(__FILE__, "KvzDriver_v1::loadFirmwareProgram", __LINE__, kvzLogger::LOG_INFO, 0)(
        L"loadFirmwareProgram %s", path.c_str());
    const std::filesystem::path fsPath = platform::toPath(path);
    std::ifstream in(fsPath, std::ios::binary);
    std::error_code failed;
    // An empty name would leave just the folder path, and some platforms open a directory as a
    // stream, so both cases are turned away here.
    if (file.empty() || !in || std::filesystem::is_directory(fsPath, failed)) {
        error(ErrFirmware, L"KvzDriver::loadFirmwareProgram- Could not open bitstream file %s", path.c_str());
        return false;
    }
    const auto length = std::filesystem::file_size(fsPath, failed);
    std::vector<uint8_t> bytes(failed ? 0 : static_cast<size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The whole file is in memory before the hardware is touched, so a read failure leaves the
    // running configuration alone.
    if (failed || static_cast<size_t>(in.gcount()) != bytes.size()) {
        error(ErrFirmware, L"KvzDriver::loadFirmwareProgram- Failure to read entire bitstream file: %s", path.c_str());
        return false;
    }

    // Dropping the program bit and raising it again, with 25 ms for each state, must come before
    // the first configuration bit.
    m_programShadow &= ~fpgaBit;
    selectWrite(0, static_cast<uint32_t>(m_programShadow));
    pause(std::chrono::milliseconds(25));
    m_programShadow |= fpgaBit;
    selectWrite(0, static_cast<uint32_t>(m_programShadow));
    pause(std::chrono::milliseconds(25));

    // A file shorter than its own header holds no configuration data.
    const size_t start = bytes.size() > kHeaderLengthByte ? kHeaderBase + bytes[kHeaderLengthByte] : bytes.size();
    // Bytes go out highest bit first. A header length byte of 20 makes the data start at byte 81;
    // a start beyond the end sends nothing and still returns true.
    for (size_t i = start; i < bytes.size(); ++i)
        for (int bit = 7; bit >= 0; --bit)
            configWrite((bytes[i] >> bit) & 1);
    return true;
}

bool KvzDriver::LoadPCI(bool loadPci, bool txVariant, bool rxVariant, bool continueOnError)
{
    // A PCI failure ends the load even with continueOnError, which covers the board firmware
    // alone.
    if (loadPci && !loadPciFirmware()) {
        error(ErrFirmware, L"PCI firmware load failed");
        return false;
    }
    const bool loaded = loadBoardFirmware(txVariant, continueOnError, rxVariant);
    // With continueOnError the interrupts are enabled after a failed board load too, but the
    // result still reports the failure.
    if (loaded || continueOnError) {
        enableLocalInterrupt();
        enableBoardInterrupt();
    }
    return loaded;
}

bool KvzDriver::loadPciFirmware()
{
    if (!m_hwOpened) {
        error(ErrCard, L"KvzDriver::LoadPCI - Hardware not open");
        return false;
    }
    if (!loadFirmwareProgram(1, firmwareFolder(), pciFirmwareFile()))
        return false;
    selectBridgeDevice();
    setControl(0, 0);
    const bool passed = testComponent(0);
    // The extra interrupt and control bits are set for PCI versions above 1, and then only once
    // the component test has passed.
    if (passed && m_pciVersion > 1) {
        writeConfig(kIntcsr, readConfig(kIntcsr) | 0x800);
        selectBridgeDevice();
        setControl2(2048, 2048);
    }
    return passed;
}

bool KvzDriver::firmwareStep(bool loaded, const wchar_t* message, bool continueOnError)
{
    // The result tells the caller whether to go on, not whether the step worked: a failed step is
    // reported and yields continueOnError.
    if (loaded)
        return true;
    error(ErrFirmware, message);
    return continueOnError;
}

void KvzDriver::resetBoards()
{
    beginAccess();
    setControl(0, 1);
    pause(std::chrono::milliseconds(20));
    setControl(1, 1);
    pause(std::chrono::milliseconds(20));
    setControl(0, 32);
    pause(std::chrono::milliseconds(1));
    setControl(32, 32);
    // The registers are reset last, after both control pulses have ended and within the same
    // access bracket.
    resetBoardRegisters();
    endAccess();
}
