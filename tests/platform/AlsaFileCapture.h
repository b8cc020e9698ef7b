#pragma once

#include "platform/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Routes ALSA's default PCM to a raw file through the "file" plugin over a
// "null" device, so the real ALSA output runs without sound hardware. ALSA
// reads its configuration once per process: the first use, before any ALSA
// call, decides the file, so this is one object for the process. A test
// calls restart before it opens a device and reads what was played since.
class AlsaFileCapture {
public:
    static AlsaFileCapture& instance()
    {
        static AlsaFileCapture capture;
        return capture;
    }

    std::string played() const
    {
        std::ifstream in(m_raw, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Removes the file; the next open of the default device makes it anew.
    void restart() const { std::filesystem::remove(m_raw); }

private:
    AlsaFileCapture()
    {
        m_raw = (m_folder.path() / "played.raw").string();
        const std::string config = "pcm.null { type null }\n"
                                   "pcm.!default {\n"
                                   "  type file\n"
                                   "  slave { pcm \"null\" }\n"
                                   "  file \"" + m_raw + "\"\n"
                                   "  format \"raw\"\n"
                                   "}\n";
        const auto path = m_folder.store("asound.conf", config);
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }

    ScratchFolder m_folder;
    std::string m_raw;
};
