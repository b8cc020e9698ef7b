// The SDK started as lumbo-image starts it, on a copy of the shipped
// configuration and the default simulated board (probe 1), for one
// benchmark; shut down and the copy removed at its end.
#pragma once

#include "lumbo-image/session/SdkStart.h"

#include "lumbo/lumbo.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class ShippedSdk {
public:
    ShippedSdk()
        : m_copy(std::filesystem::temp_directory_path() / ("lumbo-loop-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_copy, m_error);
        m_ready = lumbo_image::copySettings(LUMBO_DEFAULTS_FOLDER, m_copy) &&
                  lumbo_image::startSdk(m_copy.string(), LUMBO_DEFAULTS_FOLDER, 1, 0);
    }
    ~ShippedSdk()
    {
        lumboShutdown();
        std::filesystem::remove_all(m_copy, m_error);
    }
    ShippedSdk(const ShippedSdk&) = delete;
    ShippedSdk& operator=(const ShippedSdk&) = delete;
    bool ready() const { return m_ready; }

private:
    std::filesystem::path m_copy;
    std::error_code m_error;
    bool m_ready = false;
};
