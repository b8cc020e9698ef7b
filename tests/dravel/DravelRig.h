#pragma once

#include "TestData.h"
#include "platform/ScratchFolder.h"

#include "console/ConsoleTiming.h"
#include "dravel/dravel.h"
#include "platform/ProfileStore.h"
#include "platform/TickCount.h"
#include "simulators/SerialSimulatedTechboard.h"
#include "simulators/SerialSimulatedTouchBoard.h"
#include "sysutil/SerialPortNames.h"
#include "sysutil/sysutil.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dravel_test {

using Bytes = std::vector<uint8_t>;

// How long a test waits for what it expects; a wait ends as soon as it comes.
inline constexpr int kPatienceMs = 30000;

inline bool eventually(const std::function<bool()>& done, int timeoutMs = kPatienceMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One event as the callback got it: the data as ints (bytes for sliders).
struct Event {
    int kind;
    std::vector<int> data;
    int size;
    int value;
    bool operator==(const Event& other) const
    {
        return kind == other.kind && data == other.data && size == other.size && value == other.value;
    }
};

inline Event key(int code, int pressed)
{
    return {KeyEvent, {code}, 4, pressed};
}
inline Event encoder(int index, int steps)
{
    return {EncoderEvent, {index}, 4, steps};
}
inline Event touch(int x, int y, int status)
{
    return {TouchEvent, {x, y}, 2, status};
}

// The events of the callback, in order.
class EventLog {
public:
    static void callback(int kind, const void* data, int size, int value, void* user)
    {
        auto* log = static_cast<EventLog*>(user);
        Event event{kind, {}, size, value};
        if (kind == TgcEvent) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            event.data.assign(bytes, bytes + 8);
        } else {
            const int count = kind == TouchEvent ? 2 : 1;
            const auto* ints = static_cast<const int*>(data);
            event.data.assign(ints, ints + count);
        }
        const std::lock_guard<std::mutex> lock(log->m_mutex);
        log->m_events.push_back(event);
        if (log->onEvent)
            log->onEvent(event);
    }
    std::vector<Event> events() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Event> of(int kind) const
    {
        std::vector<Event> found;
        for (const Event& e : events())
            if (e.kind == kind)
                found.push_back(e);
        return found;
    }
    std::size_t count() const { return events().size(); }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    // Called on the polling thread after each event is logged.
    void setOnEvent(std::function<void(const Event&)> action)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        onEvent = std::move(action);
    }

private:
    std::function<void(const Event&)> onEvent;
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

// The tick counter under the test's hand.
class TestTicks {
public:
    TestTicks() { TickCount::SetSource(&now); }
    ~TestTicks() { TickCount::SetSource(nullptr); }
    TestTicks(const TestTicks&) = delete;
    TestTicks& operator=(const TestTicks&) = delete;
    static void advance(uint32_t ms) { s_now += ms; }

private:
    static uint32_t now() { return s_now.load(); }
    static inline std::atomic<uint32_t> s_now{1000};
};

// The machine as the SDK's tests see it: every COM port fails to open but
// those mapped to the simulated boards, the profile in a scratch folder, the
// board times at a fiftieth, and the tick counter in the test's hand.
class DravelRig {
public:
    static constexpr int kTechboardPort = 4;
    static constexpr int kTouchPort = 6;
    static constexpr double kTimeScale = 0.02;
    static constexpr const wchar_t* kRevisions = L"System\\Revisions";
    static constexpr const wchar_t* kHwOptions = L"System\\HW Options";

    DravelRig()
    {
        for (int port = 0; port <= 64; ++port)
            SerialPortNames::SetDevicePath(port, "");
        platform::ProfileStore::setFolder(m_scratch.path() / "profile");
        ConsoleTiming::SetScale(kTimeScale);
        // No firmware files: the boards already run the versions the maps ask for.
        sysutil::WriteProfileStringW(kRevisions, L"SerialTechboardFlashPath_Tovix",
                                     m_scratch.path().wstring().c_str());
        sysutil::WriteProfileInt(kRevisions, L"ForceTechboardPort_Tovix", kTechboardPort);
        sysutil::WriteProfileInt(kHwOptions, L"TouchScreenSerialPort", kTouchPort);
    }
    ~DravelRig()
    {
        dravelShutdown();
        ConsoleTiming::SetScale(1.0);
        SerialPortNames::ResetDevicePaths();
        platform::ProfileStore::setFolder({});
    }
    DravelRig(const DravelRig&) = delete;
    DravelRig& operator=(const DravelRig&) = delete;

    static std::string firmwareFolder() { return (kvztest::dataFolder() / "dravel").string(); }

    // A touch board of the LCD type, up to date and in its application.
    static std::unique_ptr<SerialSimulatedTouchBoard> plugTouchBoard(uint8_t lcdType)
    {
        using Board = SerialSimulatedTouchBoard;
        auto board = std::make_unique<Board>(Board::kApplication);
        board->setFpgaBoard(lcdType == 203);
        board->setEeprom(0, lcdType);
        board->setEeprom(8, 0xAA);
        board->setEeprom(lcdType == 203 ? 256 : 3, 7);
        if (lcdType == 203) {
            // The FPGA is in flash and its records say where.
            for (const auto& [address, value] : std::vector<std::pair<unsigned, uint8_t>>{
                     {260, 1}, {263, 0}, {261, 0x20}, {262, 0x00}, {269, 0}, {267, 0}, {268, 16}})
                board->setEeprom(address, value);
        }
        SerialPortNames::SetDevicePath(kTouchPort, board->slavePath());
        return board;
    }
    // A techboard in its application with the FPGA loaded, up to date.
    static std::unique_ptr<SerialSimulatedTechboard> plugTechboard()
    {
        auto board = std::make_unique<SerialSimulatedTechboard>(1, 2, 3);
        board->setSection(3);
        board->setFpgaLoaded(true);
        board->setEeprom(0, 7);
        board->setEeprom(4, 9);
        board->setEeprom(14, 0);
        SerialPortNames::SetDevicePath(kTechboardPort, board->slavePath());
        return board;
    }

    EventLog log;
    TestTicks ticks;

private:
    ScratchFolder m_scratch;
};

// The techboard's data reply: eleven encoders, eight sliders, one key pair.
struct TechReport {
    uint8_t encoderCounter = 0;
    std::array<uint8_t, 11> encoders{128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
    uint8_t sliderCounter = 0;
    std::array<uint8_t, 8> sliders{};
    uint8_t keyBytes = 0;
    uint8_t sequence = 0;
    uint8_t keyByte = 0;

    Bytes bytes() const
    {
        Bytes out{encoderCounter};
        out.insert(out.end(), encoders.begin(), encoders.end());
        out.push_back(sliderCounter);
        out.insert(out.end(), sliders.begin(), sliders.end());
        out.insert(out.end(), {keyBytes, sequence, keyByte});
        return out;
    }
};

// The Quarro board's key report: five encoders and the key pairs.
struct QuarroReport {
    uint8_t encoderCounter = 0;
    std::array<uint8_t, 5> encoders{128, 128, 128, 128, 128};
    std::vector<std::pair<uint8_t, uint8_t>> keys;
    int keyBytes = -1;  // -1: two per pair

    Bytes bytes() const
    {
        Bytes out{encoderCounter};
        out.insert(out.end(), encoders.begin(), encoders.end());
        out.push_back(static_cast<uint8_t>(keyBytes >= 0 ? keyBytes : 2 * keys.size()));
        for (const auto& [sequence, keyByte] : keys)
            out.insert(out.end(), {sequence, keyByte});
        while (out.size() < 9)
            out.push_back(0);
        return out;
    }
};

} // namespace dravel_test
