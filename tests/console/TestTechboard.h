/*
 * Answers the driver's board-specific virtual calls with two serial requests and two files on
 * disk. The constructor fills in the section ids and expected versions before the driver can be
 * used, and the destructor closes the link. Both loaders go through read(), which turns an unset
 * path and an unreadable file alike into empty content, and that becomes a length of 0.
 */
#pragma once

#include "console/SerialDriver.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// The techboard device with its four board-specific operations as the
// console driver supplies them: the FPGA status and data requests, and the
// two image files from the paths the test sets (none: no file).
class TestTechboard : public CSerialDriver {
public:
    static constexpr uint8_t kBoot = 1;
    static constexpr uint8_t kApplication = 2;
    static constexpr uint8_t kApplicationWithFpga = 3;
    static constexpr uint8_t kFirmwareVersion = 7;
    static constexpr uint8_t kFpgaVersion = 9;

    TestTechboard()
    {
        SetSectionIds(kBoot, kApplication, kApplicationWithFpga);
        SetExpectedVersions(kFirmwareVersion, kFpgaVersion);
    }
    // Closed here, while calls made by Close still reach this class's overrides; in the base
    // destructor they no longer would.
    ~TestTechboard() override { Close(); }

    std::string firmwarePath;
    std::string fpgaPath;

    int ReadFPGAStatus() override
    {
        unsigned char status = 0;
        // The conditional applies to the whole && chain: 1 needs both a request that succeeds and
        // a status byte of exactly 1.
        return Request(44, nullptr, 0, 211, 1, 100, &status) && status == 1 ? 1 : 0;
    }
    int RequestTBData(unsigned char* buffer) override { return Request(36, nullptr, 0, 219, 17, 100, buffer); }
    // The array comes from new[] and is left to the caller. On a return of 0 *bytes is not
    // assigned.
    unsigned LoadFPGAFromDisk(unsigned char** bytes) override
    {
        const std::string content = read(fpgaPath);
        if (content.empty())
            return 0;
        *bytes = new unsigned char[content.size()];
        std::memcpy(*bytes, content.data(), content.size());
        return static_cast<unsigned>(content.size());
    }
    unsigned LoadFirmwareFromDisk(char** text) override
    {
        const std::string content = read(firmwarePath);
        if (content.empty())
            return 0;
        *text = new char[content.size() + 1];
        // The terminator is copied but not counted: a 10-character file fills 11 bytes and returns
        // 10.
        std::memcpy(*text, content.c_str(), content.size() + 1);
        return static_cast<unsigned>(content.size());
    }

    using CSerialDriver::m_link;

private:
    static std::string read(const std::string& path)
    {
        if (path.empty())
            return {};
        std::ifstream file(path, std::ios::binary);
        // A file that did not open yields no characters, so the result is empty rather than an
        // error.
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
};
