#include "daq/FirmwareLoader.h"

#include "daq/BootstrapFirmware.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace daq {

namespace {

constexpr uint8_t kVendorOut = 0x40;
constexpr uint32_t kMaxBootstrapRun = 4096;

} // namespace

FirmwareLoader::FirmwareLoader(platform::UsbKit& kit, platform::UsbDeviceHandle device)
    : kit_(kit), device_(device)
{
}

bool FirmwareLoader::writeMemory(uint16_t address, uint32_t length, const uint8_t* data, uint8_t request)
{
    std::vector<uint8_t> chunk(kChunk);
    for (uint32_t offset = 0; offset < length; offset += kChunk) {
        const uint32_t n = std::min(kChunk, length - offset);
        const auto value = static_cast<uint16_t>(address + offset);
        const platform::UsbKit::SetupPacket setup = {
            kVendorOut, request,
            static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8),
            0, 0,
            static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
        std::copy_n(data + offset, n, chunk.begin());
        uint32_t transferred = 0;
        const uint32_t status = kit_.transferDefaultPipe(device_, false, chunk.data(), n, transferred, setup, kTimeoutMs);
        if (status != platform::kUsbSuccess) {
            char text[256];
            std::snprintf(text, sizeof text, "DownLoadBuf: WDU_TransferDefaultPipe failed with status 0x%lx - %s\n",
                          static_cast<unsigned long>(status), platform::UsbKit::statusText(status).c_str());
            message_ = text;
            return false;
        }
    }
    return true;
}

void FirmwareLoader::setCpuReset(bool hold)
{
    uint8_t value = hold ? 1 : 0;
    writeMemory(kCpucs, 1, &value, kRequestLowMemory);
}

bool FirmwareLoader::load(const std::string& path)
{
    message_.clear();
    HexImage image;
    if (!image.allocate()) {
        message_ = "DownloadFirmware: Insufficient resources\n";
        return false;
    }
    if (image.parse(path, message_) == 0)
        return false;
    const auto& segments = image.segments();
    const bool needsBootstrap = std::any_of(segments.begin(), segments.end(),
                                            [](const HexSegment& s) { return s.start >= kHighMemory; });
    if (needsBootstrap) {
        setCpuReset(true);
        if (!writeBootstrap())
            return false;
        setCpuReset(false);
        if (!writeSegments(image, true))
            return false;
    }
    setCpuReset(true);
    if (!writeSegments(image, false))
        return false;
    setCpuReset(false);
    return true;
}

bool FirmwareLoader::writeSegments(const HexImage& image, bool high)
{
    const uint8_t request = high ? kRequestHighMemory : kRequestLowMemory;
    for (const HexSegment& segment : image.segments()) {
        if ((segment.start >= kHighMemory) != high)
            continue;
        if (!writeMemory(static_cast<uint16_t>(segment.start), segment.length, image.data(segment), request))
            return false;
    }
    return true;
}

// Records that continue each other are written together, up to 4096 bytes.
bool FirmwareLoader::writeBootstrap()
{
    std::vector<uint8_t> run;
    uint32_t runStart = 0;
    for (const BootstrapRecord& record : BootstrapFirmware::records()) {
        const bool continues = !run.empty() && runStart + run.size() == record.address &&
                               run.size() + record.length <= kMaxBootstrapRun;
        if (!run.empty() && !continues) {
            if (!writeMemory(static_cast<uint16_t>(runStart), static_cast<uint32_t>(run.size()), run.data(),
                             kRequestLowMemory))
                return false;
            run.clear();
        }
        if (run.empty())
            runStart = record.address;
        run.insert(run.end(), record.data, record.data + record.length);
    }
    return run.empty() ||
           writeMemory(static_cast<uint16_t>(runStart), static_cast<uint32_t>(run.size()), run.data(), kRequestLowMemory);
}

} // namespace daq
