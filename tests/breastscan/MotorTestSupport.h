#pragma once

#include "SimulatedMotorController.h"
#include "platform/ScratchFolder.h"

#include <QString>

#include <cstdlib>
#include <regex>
#include <string>

// A device folder for the serial ports of one test, made the folder in
// which serial port numbers are opened.
class DeviceFolder {
public:
    DeviceFolder() { setenv("KVZ_SERIAL_DEVICE_DIR", m_folder.path().c_str(), 1); }
    ~DeviceFolder() { unsetenv("KVZ_SERIAL_DEVICE_DIR"); }
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;

    const std::filesystem::path& path() const { return m_folder.path(); }

private:
    ScratchFolder m_folder;
};

// Whether a report is the given text with "%1" a path of the reporting
// source and "%2" a line number.
inline bool isReport(const std::string& report, const std::string& text, const std::string& source)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    std::string pattern = std::regex_replace(text, special, R"(\$&)");
    pattern = std::regex_replace(pattern, std::regex("%1"), ".*" + source);
    pattern = std::regex_replace(pattern, std::regex("%2"), "[1-9][0-9]*");
    return std::regex_match(report, std::regex(pattern));
}

inline std::string text(const QString& value)
{
    return value.toStdString();
}
