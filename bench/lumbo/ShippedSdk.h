// The SDK started as lumbo-image starts it, on a copy of the shipped
// configuration and the default simulated board (probe 1), for one
// benchmark; shut down and the copy removed at its end.
#pragma once

#include "lumbo-image/session/SdkStart.h"

#include "lumbo/lumbo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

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

    // Images the mode on display 0 at that size, each picture told to the
    // callback, past the late first pictures of a start; false (the
    // benchmark skipped, saying why) when the SDK did not start or image.
    bool image(benchmark::State& state, int mode, int width, int height, void (*onPicture)(void*, int, int),
               void* user) const
    {
        if (!m_ready || !lumboInitMode(mode) || !lumboSetDisplayDimensions(0, width, height)) {
            state.SkipWithError("the SDK did not start");
            return false;
        }
        lumboSetDisplayCallback(0, onPicture, user);
        if (!lumboRunImage()) {
            state.SkipWithError("imaging did not start");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }

private:
    std::filesystem::path m_copy;
    std::error_code m_error;
    bool m_ready = false;
};
