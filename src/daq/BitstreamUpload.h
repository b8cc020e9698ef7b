#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace daq {

class DaqLibrary;
struct DaqSlot;

// Configuration of the main FPGA through the controller and of the receive
// FPGAs through the main FPGA, from the bitstream files of the box's version.
class BitstreamUpload {
public:
    // The main file's data starts this far in, plus the value of its byte 15.
    static constexpr size_t kMainHeader = 61;
    static constexpr size_t kMainOffsetByte = 15;
    static constexpr size_t kReceiveHeader = 145;
    static constexpr size_t kMainChunk = 62;

    BitstreamUpload(DaqSlot& slot, DaqLibrary& library);

    // Relative names for the box's product identifier; empty when unknown.
    static std::string mainFile(uint16_t productId);
    static std::string receiveFile(uint16_t productId, bool use80);

    bool uploadMain(const std::string& path);
    bool uploadReceive(const std::string& path);

private:
    bool readFile(const std::string& path, std::vector<uint8_t>& bytes);
    bool sendMainChunk(const uint8_t* data, size_t n);
    void reportProgress(size_t offset, size_t size) const;
    bool fail(const char* text);

    DaqSlot& slot_;
    DaqLibrary& library_;
};

} // namespace daq
