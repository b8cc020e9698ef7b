#include "daq/BitstreamUpload.h"

#include "daq/DaqLibrary.h"
#include "daq/DaqSlot.h"

#include <chrono>
#include <fstream>
#include <iterator>

namespace daq {

namespace {

using std::chrono::milliseconds;

constexpr uint8_t kDisableMonitorBus = 0xAA;
constexpr uint8_t kProgramBar = 0xA0;
constexpr uint8_t kProgramData = 0xA1;
constexpr uint8_t kReadDone = 0xA6;
constexpr uint8_t kConfigTimeouts = 16;
constexpr uint8_t kStatusConfig = 34;
constexpr uint8_t kReceiveDoneBits = 0xF0;
constexpr int32_t kMainProgressShare = 49;

std::string versionFolder(uint16_t productId)
{
    switch (productId) {
    case 0x1004: return "/1.0/";
    case 0x1006: return "/1.1/";
    default: return {};
    }
}

} // namespace

BitstreamUpload::BitstreamUpload(DaqSlot& slot, DaqLibrary& library) : slot_(slot), library_(library) {}

std::string BitstreamUpload::mainFile(uint16_t productId)
{
    const std::string folder = versionFolder(productId);
    return folder.empty() ? folder : folder + "daqv5main.bit";
}

std::string BitstreamUpload::receiveFile(uint16_t productId, bool use80)
{
    const std::string folder = versionFolder(productId);
    return folder.empty() ? folder : folder + (use80 ? "daqrx80.bit" : "daqrx.bit");
}

bool BitstreamUpload::fail(const char* text)
{
    library_.appendError(text);
    return false;
}

bool BitstreamUpload::readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (file)
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.bad() && !bytes.empty())
        return true;
    return fail(" could not open file");
}

void BitstreamUpload::reportProgress(size_t offset, size_t size) const
{
    if (slot_.callback)
        slot_.callback(slot_.user, static_cast<int32_t>(static_cast<double>(offset) / static_cast<double>(size) *
                                                        kMainProgressShare),
                       eCallbackUpload);
}

bool BitstreamUpload::sendMainChunk(const uint8_t* data, size_t n)
{
    DaqDevice& d = slot_.device;
    const DaqDevice::ExchangeHold hold = d.holdExchanges();
    if (!d.controllerCommand(kProgramData, data, n))
        return fail(" could not send 'V5 Program' command");
    uint8_t reply = 0;
    if (!d.readReply(kProgramData, &reply, 1, DaqDevice::kReplyTimeoutMs) || reply != 1)
        return fail(" did not receive correct 'V5 Program' response");
    return true;
}

bool BitstreamUpload::uploadMain(const std::string& path)
{
    std::vector<uint8_t> bits;
    if (!readFile(path, bits))
        return false;
    if (bits.size() < kMainHeader)
        return fail(" file is too small");
    const size_t start = bits[kMainOffsetByte] + kMainHeader;
    if (start >= bits.size())
        return fail(" start of read is past end of file");
    DaqDevice& d = slot_.device;
    if (!d.controllerCommand(kDisableMonitorBus, nullptr, 0))
        return fail(" could not disable I2C");
    if (!d.controllerCommand(kProgramBar, nullptr, 0))
        return fail(" could not assert program bar");
    library_.pause(milliseconds(300));
    for (size_t offset = start; offset < bits.size(); offset += kMainChunk) {
        if (!sendMainChunk(bits.data() + offset, std::min(kMainChunk, bits.size() - offset)))
            return false;
        reportProgress(offset, bits.size());
        if (slot_.initializing == 0)
            return false;
    }
    library_.pause(milliseconds(300));
    const DaqDevice::ExchangeHold hold = d.holdExchanges();
    if (!d.controllerCommand(kReadDone, nullptr, 0))
        return fail(" could not send 'Read Done' command");
    uint8_t done = 0;
    if (!d.readReply(kReadDone, &done, 1, DaqDevice::kReplyTimeoutMs) || done != 1)
        return false;
    library_.clearError();
    return true;
}

bool BitstreamUpload::uploadReceive(const std::string& path)
{
    std::vector<uint8_t> bits;
    if (!readFile(path, bits))
        return false;
    // The upload skips the file's header; a file that is all header would
    // configure the boards with nothing.
    if (bits.size() <= kReceiveHeader)
        return fail(" file is too small");
    DaqDevice& d = slot_.device;
    if (!d.configWrite(kConfigTimeouts, 1))
        return fail(" could not turn off timeouts");
    if (!d.registerWrite(kTargetRxConfigStart, 0, 0))
        return fail(" could not start programming");
    library_.pause(milliseconds(1000));
    if (!d.blockWrite(kTargetRxBitstream, 0, bits.data() + kReceiveHeader, bits.size() - kReceiveHeader)) {
        d.registerWrite(kTargetRxConfigEnd, 0, 0);
        return fail(" could not perform burst write");
    }
    if (!d.registerWrite(kTargetRxConfigEnd, 0, 0))
        return fail(" could not end programming");
    uint8_t status = 0;
    if (!d.statusByte(kStatusConfig, status))
        return fail(" could not read status");
    if ((status & kReceiveDoneBits) != kReceiveDoneBits)
        return fail(" Not all 'done' bits were set in status");
    if (!d.control(5))
        return fail(" could not reset FPGA");
    if (!d.control(6))
        return fail(" could not unreset FPGA");
    if (!d.configWrite(kConfigTimeouts, 0))
        return fail(" could not turn on timeouts");
    library_.clearError();
    return true;
}

} // namespace daq
