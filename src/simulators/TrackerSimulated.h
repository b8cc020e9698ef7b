#pragma once

#include "platform/TrackerLibrary.h"
#include "platform/TrackerRecords.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace simulators {

// One call the tracker library received: its name, the board, transmitter
// or sensor it named (-1 for none), the parameter type (-1 for none), the
// value bytes it was given and its answer.
struct TrackerCall {
    std::string function;
    int id = -1;
    int type = -1;
    std::vector<uint8_t> bytes;
    int result = 0;
};

// An electromagnetic tracker in software. Sensors answer scripted rigid-body
// poses; the system answers the board value, the transmitter's model string,
// serial numbers and the probe sensors' EEPROM bytes it was given. Faults
// are injected per call kind. Every call is recorded with its arguments.
// Thread-safe: the tracking thread reads while a test scripts and inspects.
class TrackerSimulated : public platform::TrackerLibrary {
public:
    using Record = tagDOUBLE_ALL_TIME_STAMP_Q_RECORD;
    // The n-th read of the sensor (from 0).
    using Script = std::function<Record(uint64_t n)>;

    static constexpr int kReadFailure = static_cast<int>(0x80000010);
    static constexpr int kOpenFailure = static_cast<int>(0x80000006);

    TrackerSimulated();

    // Scripting.
    void setOpen(bool open);
    bool isOpen() const;
    // Every open fails with code until set back to 0.
    void failOpens(int code);
    void setRecord(uint16_t sensor, const Record& record);
    void setScript(uint16_t sensor, Script script);
    // Reads of the sensor fail with code until set back to 0.
    void failReads(uint16_t sensor, int code);
    void setSerialNumber(uint16_t sensor, uint32_t serial);
    void setEeprom(uint16_t sensor, const std::vector<uint8_t>& bytes);
    void setBoardValue(uint16_t value);
    void setModelString(const std::string& model);
    void setSensorCount(int32_t count);
    // Leaves the calls of record reads out of the log (long runs).
    void recordReads(bool on);

    // Inspection.
    std::vector<TrackerCall> calls() const;
    std::vector<TrackerCall> callsOf(const std::string& function) const;
    size_t countOf(const std::string& function) const;
    // Reads of the sensor so far, logged or not.
    uint64_t readsOf(uint16_t sensor) const;
    void clearCalls();
    // Waits until the library received that many calls of the function.
    bool waitForCount(const std::string& function, size_t count, std::chrono::milliseconds timeout) const;

    int InitializeBIRDSystem() override;
    int CloseBIRDSystem() override;
    int SetSystemParameter(int type, const void* value, int size) override;
    int GetBIRDSystemConfiguration(platform::TrackerSystemConfiguration& configuration) override;
    int GetBoardConfiguration(uint16_t board, platform::TrackerBoardConfiguration& configuration) override;
    int GetTransmitterParameter(uint16_t transmitter, int type, void* buffer, int size) override;
    int SetTransmitterParameter(uint16_t transmitter, int type, const void* value, int size) override;
    int SetSensorParameter(uint16_t sensor, int type, const void* value, int size) override;
    int GetSensorParameter(uint16_t sensor, int type, void* buffer, int size) override;
    int GetSensorConfiguration(uint16_t sensor, platform::TrackerSensorConfiguration& configuration) override;
    int GetAsynchronousRecord(uint16_t sensor, void* record, int size) override;
    int GetErrorText(int code, char* buffer, int size, int type) override;

private:
    // Logs the call under the held lock and answers result.
    int log(std::unique_lock<std::mutex>& held, const char* function, int id, int type, const void* bytes,
            int size, int result);
    int openOrClosed() const { return m_open ? 0 : kNotOpen; }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_called;
    std::vector<TrackerCall> m_calls;
    std::map<std::string, size_t> m_counts;
    bool m_open = false;
    bool m_recordReads = true;
    int m_openFault = 0;
    std::map<uint16_t, Script> m_scripts;
    std::map<uint16_t, int> m_readFaults;
    std::map<uint16_t, uint64_t> m_reads;
    std::map<uint16_t, uint32_t> m_serials;
    std::map<uint16_t, std::vector<uint8_t>> m_eeprom;
    uint16_t m_boardValue = 0;
    std::string m_model = "6DBBTUCT";
    int32_t m_sensorCount = 4;
};

} // namespace simulators
