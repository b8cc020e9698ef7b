#pragma once

#include "gps/GPS.h"
#include "platform/TrackerLibrary.h"
#include "simulators/TrackerSimulated.h"
#include "Eventually.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// A tracking session over a simulated tracker of its own; the session is
// closed and the tracker removed again at the end.
class SimulatedTrackerSession {
public:
    SimulatedTrackerSession()
    {
        kvz::gps::Dll::destroy();
        platform::TrackerLibrary::install(tracker);
    }
    ~SimulatedTrackerSession()
    {
        kvz::gps::Dll::destroy();
        platform::TrackerLibrary::install(nullptr);
    }
    SimulatedTrackerSession(const SimulatedTrackerSession&) = delete;
    SimulatedTrackerSession& operator=(const SimulatedTrackerSession&) = delete;

    // A session whose thread runs, ready and tracking with the probe on
    // port 0, cycling every millisecond and listened to.
    kvz::gps::Dll* tracking()
    {
        kvz::gps::Dll* session = kvz::gps::Dll::getInstance(true);
        session->SetGPSDataRate(1000);
        session->SetUpdateCallback(&countUpdate);
        session->SetSensorConfig(kvz::gps::Sensor0, kvz::gps::SensorNone, {});
        session->StartGPS();
        waitUntil([&] { return session->IsTracking() && tracker->readsOf(0) > 0; });
        return session;
    }

    // Polls until the condition holds; false after the timeout.
    template <typename Condition>
    static bool waitUntil(Condition condition, std::chrono::milliseconds timeout = kvztest::kPatience)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    static void countUpdate() { ++updates; }
    static inline std::atomic<int> updates{0};

    std::shared_ptr<simulators::TrackerSimulated> tracker = std::make_shared<simulators::TrackerSimulated>();
};

// The bytes of values laid one after the other, as a parameter call carries them.
template <typename... T>
std::vector<uint8_t> bytesOf(const T&... values)
{
    std::vector<uint8_t> out;
    (
        [&] {
            const auto* first = reinterpret_cast<const uint8_t*>(&values);
            out.insert(out.end(), first, first + sizeof(T));
        }(),
        ...);
    return out;
}
