#pragma once

#include "platform/DrmConnectors.h"
#include "platform/I2cBus.h"
#include "platform/ScratchFolder.h"
#include "widgets/FakeDdcMonitor.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// A machine's displays for the monitor drivers: a DRM tree in a scratch
// folder (cards with their PCI vendor, connectors with status, EDID and DDC
// bus), fake monitors on the buses, and a sleep that only records. Undone
// when the rig goes.
class FakeDisplayRig {
public:
    FakeDisplayRig()
    {
        platform::drm::setSysfsRoot(m_folder.path());
        platform::i2c::setBusOpener([this](int bus) -> std::unique_ptr<platform::I2cBus> {
            auto it = m_monitors.find(bus);
            if (it == m_monitors.end())
                return nullptr;
            return std::make_unique<FakeDdcBus>(it->second);
        });
        platform::i2c::setSleeper([this](unsigned ms) { sleeps.push_back(ms); });
    }
    ~FakeDisplayRig()
    {
        platform::i2c::setSleeper({});
        platform::i2c::setBusOpener({});
        platform::drm::setSysfsRoot({});
    }
    FakeDisplayRig(const FakeDisplayRig&) = delete;
    FakeDisplayRig& operator=(const FakeDisplayRig&) = delete;

    void addCard(int card, std::uint16_t vendor)
    {
        const auto folder = m_folder.path() / ("card" + std::to_string(card)) / "device";
        std::filesystem::create_directories(folder);
        char text[16];
        std::snprintf(text, sizeof text, "0x%04x\n", vendor);
        std::ofstream(folder / "vendor") << text;
    }

    // A connector whose DDC bus `bus` carries a fake monitor (when connected).
    std::shared_ptr<FakeDdcMonitor> addConnector(int card, const std::string& name, bool connected, int bus,
                                                 const std::vector<std::uint8_t>& edid = {})
    {
        const auto folder = m_folder.path() / ("card" + std::to_string(card) + "-" + name);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "status") << (connected ? "connected\n" : "disconnected\n");
        std::ofstream(folder / "edid", std::ios::binary)
            .write(reinterpret_cast<const char*>(edid.data()), static_cast<std::streamsize>(edid.size()));
        const auto adapter = m_folder.path() / "adapters" / ("i2c-" + std::to_string(bus));
        std::filesystem::create_directories(adapter);
        std::filesystem::create_directory_symlink(adapter, folder / "ddc");
        auto monitor = std::make_shared<FakeDdcMonitor>();
        if (connected)
            m_monitors[bus] = monitor;
        return monitor;
    }

    std::vector<unsigned> sleeps;

private:
    ScratchFolder m_folder;
    std::map<int, std::shared_ptr<FakeDdcMonitor>> m_monitors;
};

// An EDID base block with one monitor name descriptor.
inline std::vector<std::uint8_t> edidNamed(const std::string& name)
{
    std::vector<std::uint8_t> edid(128, 0);
    const std::uint8_t header[] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    std::copy(std::begin(header), std::end(header), edid.begin());
    edid[72 + 3] = 0xFC;
    std::string text = name.substr(0, 13);
    if (text.size() < 13)
        text += '\n';
    text.resize(13, ' ');
    std::copy(text.begin(), text.end(), edid.begin() + 77);
    return edid;
}
