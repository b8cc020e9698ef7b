#pragma once

#include "GenerousWait.h"

#include "ecg/ECGConnection.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/FTDIPort.h"
#include "sysutil/ILogConsumer.h"
#include "sysutil/SerialPortNames.h"
#include "sysutil/kvzLoggerClass.h"
#include "sysutil/sysutil.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The machine as a test sees it: a port table that maps only the test's
// pseudo-terminals (every other port fails to open at once), a USB adapter
// tree of the test's own, and a profile store in a scratch folder.
class EcgTestBench {
public:
    static constexpr int kHighestPort = 511;

    EcgTestBench()
    {
        for (int port = 0; port <= kHighestPort; ++port)
            SerialPortNames::SetDevicePath(port, "");
        std::filesystem::create_directories(m_scratch.path() / "usb");
        FTDIPort::SetDeviceTreeRoot((m_scratch.path() / "usb").string());
        platform::ProfileStore::setFolder(m_scratch.path() / "profile");
    }
    ~EcgTestBench()
    {
        SerialPortNames::ResetDevicePaths();
        FTDIPort::SetDeviceTreeRoot("");
        platform::ProfileStore::setFolder({});
    }
    EcgTestBench(const EcgTestBench&) = delete;
    EcgTestBench& operator=(const EcgTestBench&) = delete;

    void mapPort(int port, const std::string& device) { SerialPortNames::SetDevicePath(port, device); }

    // An FTDI adapter with the description whose serial node is ttyUSB<index>;
    // returns its port number.
    int addAdapter(const std::string& description, int index)
    {
        const auto folder = m_scratch.path() / "usb" / ("1-" + std::to_string(index + 1));
        std::filesystem::create_directories(folder / "if0" / ("ttyUSB" + std::to_string(index)));
        std::ofstream(folder / "idVendor") << "0403\n";
        std::ofstream(folder / "product") << description << "\n";
        return SerialPortNames::kUsbSerialBase + index;
    }

    static void setProfile(const wchar_t* section, const wchar_t* name, int value)
    {
        sysutil::WriteProfileInt(section, name, value);
    }
    static int profile(const wchar_t* section, const wchar_t* name, int fallback)
    {
        return sysutil::GetProfileIntW(section, name, fallback);
    }

private:
    ScratchFolder m_scratch;
};

// Collects what the ECG callbacks deliver; the callbacks are plain functions,
// so there is one recorder for the process.
class EcgRecorder {
public:
    static EcgRecorder& instance()
    {
        static EcgRecorder recorder;
        return recorder;
    }

    void reset()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_blocks.clear();
        m_messages.clear();
    }

    static void onWaveform(unsigned char* samples, uint32_t count)
    {
        EcgRecorder& r = instance();
        {
            std::lock_guard<std::mutex> guard(r.m_mutex);
            r.m_blocks.emplace_back(samples, samples + count);
            ++r.m_changes;
        }
        r.m_changed.notify_all();
    }
    static void onMessage(ecgInformation kind, int32_t value)
    {
        EcgRecorder& r = instance();
        {
            std::lock_guard<std::mutex> guard(r.m_mutex);
            r.m_messages.emplace_back(kind, value);
            ++r.m_changes;
        }
        r.m_changed.notify_all();
    }

    std::vector<std::vector<uint8_t>> blocks() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_blocks;
    }
    std::vector<uint8_t> samples() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<uint8_t> all;
        for (const auto& block : m_blocks)
            all.insert(all.end(), block.begin(), block.end());
        return all;
    }
    std::vector<std::pair<int, int>> messages() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_messages;
    }
    // The test reads the recorder itself, so it runs outside the lock; a
    // change made meanwhile is not missed, it is counted.
    bool waitFor(const std::function<bool(const EcgRecorder&)>& test, int timeoutMs = kGenerousWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const unsigned long seen = m_changes;
            lock.unlock();
            if (test(*this))
                return true;
            lock.lock();
            if (!m_changed.wait_until(lock, deadline, [&] { return m_changes != seen; })) {
                lock.unlock();
                return test(*this);
            }
        }
    }
    bool hasMessage(int kind, int value) const
    {
        const auto all = messages();
        return std::find(all.begin(), all.end(), std::make_pair(kind, value)) != all.end();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<uint8_t>> m_blocks;
    std::vector<std::pair<int, int>> m_messages;
    unsigned long m_changes = 0;
};

// Installs the recorder's callbacks on a connection for the life of the object.
class RecordedCallbacks {
public:
    explicit RecordedCallbacks(CECGConnection& connection)
        : m_connection(connection)
    {
        EcgRecorder::instance().reset();
        connection.SetWaveformCallback(&EcgRecorder::onWaveform);
        connection.SetMessageCallback(&EcgRecorder::onMessage);
    }
    ~RecordedCallbacks()
    {
        m_connection.SetWaveformCallback(nullptr);
        m_connection.SetMessageCallback(nullptr);
    }
    RecordedCallbacks(const RecordedCallbacks&) = delete;
    RecordedCallbacks& operator=(const RecordedCallbacks&) = delete;

private:
    CECGConnection& m_connection;
};

// Runs the logger while the object lives and keeps its lines. The logger
// takes over the standard streams meanwhile: stop() before checking results,
// and only once the threads that log have ended.
class LogCapture : public ILogConsumer {
public:
    LogCapture()
    {
        kvzLoggerClass::initialize(m_folder.wide(L"/logs").c_str(), 6);
        kvzLoggerClass::registerLogConsumer(this);
    }
    ~LogCapture() override { stop(); }

    std::vector<std::wstring> stop()
    {
        if (m_running) {
            kvzLoggerClass::deregisterLogConsumer(this);
            kvzLoggerClass::terminate();
            m_running = false;
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

    bool accept(const LogInput&) override { return true; }
    void write(const LogInput&, const wchar_t* line) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.emplace_back(line);
    }
    void loadFilters(const wchar_t*) override {}

private:
    ScratchFolder m_folder;
    bool m_running = true;
    std::mutex m_mutex;
    std::vector<std::wstring> m_lines;
};

inline int countLines(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    int n = 0;
    for (const auto& line : lines)
        n += line.find(text) != std::wstring::npos ? 1 : 0;
    return n;
}
