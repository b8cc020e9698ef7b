/*
 * Answers the calls of a tracker driver from values a test has set. Each simulated driver call
 * takes m_mutex, works out its result, with 0 meaning success, and ends in log(), which counts and
 * records it, releases the mutex and wakes waitForCount(). The setters and queries share the same
 * mutex but leave no trace in the log. Position records come from a script per sensor, driven by a
 * read index that moves on with each record delivered.
 */
#include "simulators/TrackerSimulated.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace simulators {

namespace {

// The parameter types that the Get calls fill in; for other types the buffer stays untouched and
// the call is merely logged.
constexpr int kModelString = 4;
constexpr int kVitalProductData = 11;

} // namespace

TrackerSimulated::TrackerSimulated() = default;

void TrackerSimulated::setOpen(bool open)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Changes the state directly, without counting as a driver call.
    m_open = open;
}

bool TrackerSimulated::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_open;
}

void TrackerSimulated::failOpens(int code)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // A non-zero code is returned by InitializeBIRDSystem() until 0 is set again. It does not
    // close a system that is already open.
    m_openFault = code;
}

void TrackerSimulated::setRecord(uint16_t sensor, const Record& record)
{
    // A fixed record is a script that ignores the read index, so it replaces any script of that
    // sensor. setScript() takes the lock, which is why none is taken here.
    setScript(sensor, [record](uint64_t) { return record; });
}

void TrackerSimulated::setScript(uint16_t sensor, Script script)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // The read index is not reset, so a script installed after ten delivered reads is first called
    // with 10.
    m_scripts[sensor] = std::move(script);
}

void TrackerSimulated::failReads(uint16_t sensor, int code)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Setting 0 ends the fault.
    m_readFaults[sensor] = code;
}

void TrackerSimulated::setSerialNumber(uint16_t sensor, uint32_t serial)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_serials[sensor] = serial;
}

void TrackerSimulated::setEeprom(uint16_t sensor, const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_eeprom[sensor] = bytes;
}

void TrackerSimulated::setBoardValue(uint16_t value)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_boardValue = value;
}

void TrackerSimulated::setModelString(const std::string& model)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_model = model;
}

void TrackerSimulated::setSensorCount(int32_t count)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sensorCount = count;
}

void TrackerSimulated::recordReads(bool on)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Affects the stored call list alone; countOf() and waitForCount() see reads in either
    // setting.
    m_recordReads = on;
}

std::vector<TrackerCall> TrackerSimulated::calls() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_calls;
}

std::vector<TrackerCall> TrackerSimulated::callsOf(const std::string& function) const
{
    std::vector<TrackerCall> out;
    // calls() locks and returns a copy, so the search runs without the lock. Taking it here too
    // would deadlock.
    for (const TrackerCall& call : calls())
        if (call.function == function)
            out.push_back(call);
    return out;
}

size_t TrackerSimulated::countOf(const std::string& function) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Taken from the counters and not from the call list, so reads left out of that list are
    // included.
    const auto found = m_counts.find(function);
    return found == m_counts.end() ? 0 : found->second;
}

uint64_t TrackerSimulated::readsOf(uint16_t sensor) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Counts records delivered. Reads that failed or had too small a buffer are absent here,
    // though countOf() includes them.
    const auto found = m_reads.find(sensor);
    return found == m_reads.end() ? 0 : found->second;
}

void TrackerSimulated::clearCalls()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // The read indexes stay, so scripts carry on where they were after a clear.
    m_calls.clear();
    m_counts.clear();
}

bool TrackerSimulated::waitForCount(const std::string& function, size_t count,
                                    std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> held(m_mutex);
    // The condition is tested before waiting, so a count already reached returns true at once;
    // false means the timeout passed first. Calls count from the last clearCalls(). A function not
    // called since then has no entry, so even a count of 0 waits for its first call.
    return m_called.wait_for(held, timeout, [&] {
        const auto found = m_counts.find(function);
        return found != m_counts.end() && found->second >= count;
    });
}

// The shared exit of the driver calls. It takes over the caller's lock and releases it, so callers
// must finish with shared state beforehand and simply return the result.
int TrackerSimulated::log(std::unique_lock<std::mutex>& held, const char* function, int id, int type,
                          const void* bytes, int size, int result)
{
    ++m_counts[function];
    // Reads are always counted but stored only on request, so a polling loop does not grow the
    // list without end.
    const bool read = std::strcmp(function, "GetAsynchronousRecord") == 0;
    if (!read || m_recordReads) {
        TrackerCall call{function, id, type, {}, result};
        // The bytes are copied, so the record outlives the caller's buffer. A null pointer or a
        // size of 0 or less leaves them empty.
        if (bytes && size > 0) {
            const auto* first = static_cast<const uint8_t*>(bytes);
            call.bytes.assign(first, first + size);
        }
        m_calls.push_back(std::move(call));
    }
    // Released before the notification, so a woken waiter can take the mutex without waiting for
    // this call.
    held.unlock();
    m_called.notify_all();
    return result;
}

int TrackerSimulated::InitializeBIRDSystem()
{
    std::unique_lock<std::mutex> held(m_mutex);
    // A failed open leaves the state as it was.
    if (m_openFault == 0)
        m_open = true;
    return log(held, "InitializeBIRDSystem", -1, -1, nullptr, 0, m_openFault);
}

int TrackerSimulated::CloseBIRDSystem()
{
    std::unique_lock<std::mutex> held(m_mutex);
    // Worked out before the state changes, so the result describes the system as the caller found
    // it.
    const int result = openOrClosed();
    m_open = false;
    return log(held, "CloseBIRDSystem", -1, -1, nullptr, 0, result);
}

int TrackerSimulated::SetSystemParameter(int type, const void* value, int size)
{
    std::unique_lock<std::mutex> held(m_mutex);
    return log(held, "SetSystemParameter", -1, type, value, size, openOrClosed());
}

int TrackerSimulated::GetBIRDSystemConfiguration(platform::TrackerSystemConfiguration& configuration)
{
    std::unique_lock<std::mutex> held(m_mutex);
    // Filled in even when the result is an error, so a caller has to go by the return value.
    configuration = {};
    configuration.numberBoards = 1;
    configuration.numberSensors = m_sensorCount;
    configuration.numberTransmitters = 1;
    return log(held, "GetBIRDSystemConfiguration", -1, -1, nullptr, 0, openOrClosed());
}

int TrackerSimulated::GetBoardConfiguration(uint16_t board, platform::TrackerBoardConfiguration& configuration)
{
    std::unique_lock<std::mutex> held(m_mutex);
    configuration = {};
    configuration.numberSensors = m_sensorCount;
    configuration.boardValue = m_boardValue;
    return log(held, "GetBoardConfiguration", board, -1, nullptr, 0, openOrClosed());
}

int TrackerSimulated::GetTransmitterParameter(uint16_t transmitter, int type, void* buffer, int size)
{
    std::unique_lock<std::mutex> held(m_mutex);
    int result = openOrClosed();
    if (result == 0 && type == kModelString && buffer && size > 0) {
        auto* text = static_cast<char*>(buffer);
        // Clearing the buffer and copying at most size - 1 characters keeps the text terminated:
        // "ABCDE" in a buffer of 4 becomes "ABC".
        std::memset(text, 0, static_cast<size_t>(size));
        std::memcpy(text, m_model.data(), std::min(m_model.size(), static_cast<size_t>(size - 1)));
    }
    return log(held, "GetTransmitterParameter", transmitter, type, nullptr, 0, result);
}

int TrackerSimulated::SetTransmitterParameter(uint16_t transmitter, int type, const void* value, int size)
{
    std::unique_lock<std::mutex> held(m_mutex);
    return log(held, "SetTransmitterParameter", transmitter, type, value, size, openOrClosed());
}

int TrackerSimulated::SetSensorParameter(uint16_t sensor, int type, const void* value, int size)
{
    std::unique_lock<std::mutex> held(m_mutex);
    return log(held, "SetSensorParameter", sensor, type, value, size, openOrClosed());
}

int TrackerSimulated::GetSensorParameter(uint16_t sensor, int type, void* buffer, int size)
{
    std::unique_lock<std::mutex> held(m_mutex);
    int result = openOrClosed();
    // The vital product data record: a 16-bit address, then the byte there.
    if (result == 0 && type == kVitalProductData && buffer && size >= 3) {
        auto* bytes = static_cast<uint8_t*>(buffer);
        // Low byte first: 0x10, 0x01 asks for address 0x0110. Addresses beyond the bytes set for
        // the sensor read as 0.
        const uint16_t address = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
        const std::vector<uint8_t>& memory = m_eeprom[sensor];
        bytes[2] = address < memory.size() ? memory[address] : 0;
    }
    // Logged after the answer is in place, so for a served request the recorded bytes hold the
    // address and the byte returned.
    return log(held, "GetSensorParameter", sensor, type, buffer, size, result);
}

int TrackerSimulated::GetSensorConfiguration(uint16_t sensor, platform::TrackerSensorConfiguration& configuration)
{
    std::unique_lock<std::mutex> held(m_mutex);
    configuration = {};
    configuration.serialNumber = m_serials[sensor];
    configuration.channelNumber = sensor;
    configuration.attached = 1;
    return log(held, "GetSensorConfiguration", sensor, -1, nullptr, 0, openOrClosed());
}

int TrackerSimulated::GetAsynchronousRecord(uint16_t sensor, void* record, int size)
{
    std::unique_lock<std::mutex> held(m_mutex);
    // The state of the system comes first; a read fault set for the sensor shows only while this
    // is 0.
    int result = openOrClosed();
    if (result == 0) {
        const auto fault = m_readFaults.find(sensor);
        if (fault != m_readFaults.end() && fault->second != 0)
            result = fault->second;
    }
    if (result == 0 && record && size >= static_cast<int>(sizeof(Record))) {
        // The index starts at 0 and advances only for a delivered record, so failed reads skip
        // nothing in the script: after reads 0 to 4 and two faults, the next record is number 5.
        const uint64_t n = m_reads[sensor]++;
        const auto script = m_scripts.find(sensor);
        // The script runs with the mutex held, so it must not call methods of this object that
        // lock, or it deadlocks. A sensor without a script delivers a default Record.
        const Record value = script == m_scripts.end() ? Record{} : script->second(n);
        std::memcpy(record, &value, sizeof(Record));
    }
    return log(held, "GetAsynchronousRecord", sensor, -1, nullptr, 0, result);
}

int TrackerSimulated::GetErrorText(int code, char* buffer, int size, int type)
{
    std::unique_lock<std::mutex> held(m_mutex);
    // snprintf() cuts the text to the buffer and terminates it; code 5 ends in 0x00000005. The
    // call succeeds whether the system is open or not.
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "Simulated tracker error 0x%08X",
                      static_cast<unsigned>(code));
    return log(held, "GetErrorText", code, type, nullptr, 0, 0);
}

} // namespace simulators
