#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// The configuration records the tracker library fills. Only the fields the
// session reads are named; the rest keep the library's byte layout so that
// a sensor count lies at byte 32, a board value at byte 14 and a serial
// number at byte 0.
struct TrackerSystemConfiguration {
    double measurementRate;
    double powerLineFrequency;
    double maximumRange;
    int32_t agcMode;
    int32_t numberBoards;
    int32_t numberSensors;
    int32_t numberTransmitters;
    int32_t transmitterIdRunning;
    int32_t metric;
};

struct TrackerBoardConfiguration {
    int32_t numberSensors;
    int32_t numberTransmitters;
    int32_t firstSensor;
    uint16_t firstTransmitter;
    uint16_t boardValue;
    char modelString[10];
};

struct TrackerSensorConfiguration {
    uint32_t serialNumber;
    uint16_t boardNumber;
    uint16_t channelNumber;
    int32_t type;
    int32_t attached;
};

static_assert(offsetof(TrackerSystemConfiguration, numberSensors) == 32);
static_assert(offsetof(TrackerBoardConfiguration, boardValue) == 14);
static_assert(offsetof(TrackerSensorConfiguration, serialNumber) == 0);

// The electromagnetic tracker's library: exactly the calls the tracking
// session makes. Every call answers 0 for success or an error code.
// Parameter values travel as bytes with their size, as the library takes
// them.
class TrackerLibrary {
public:
    // The answer of every record read while the library is not open.
    static constexpr int kNotOpen = static_cast<int>(0x8000002F);
    // The answer of every call when no tracker is installed.
    static constexpr int kNoTracker = static_cast<int>(0x80000001);

    virtual ~TrackerLibrary() = default;

    virtual int InitializeBIRDSystem() = 0;
    virtual int CloseBIRDSystem() = 0;
    virtual int SetSystemParameter(int type, const void* value, int size) = 0;
    virtual int GetBIRDSystemConfiguration(TrackerSystemConfiguration& configuration) = 0;
    virtual int GetBoardConfiguration(uint16_t board, TrackerBoardConfiguration& configuration) = 0;
    virtual int GetTransmitterParameter(uint16_t transmitter, int type, void* buffer, int size) = 0;
    virtual int SetTransmitterParameter(uint16_t transmitter, int type, const void* value, int size) = 0;
    virtual int SetSensorParameter(uint16_t sensor, int type, const void* value, int size) = 0;
    virtual int GetSensorParameter(uint16_t sensor, int type, void* buffer, int size) = 0;
    virtual int GetSensorConfiguration(uint16_t sensor, TrackerSensorConfiguration& configuration) = 0;
    virtual int GetAsynchronousRecord(uint16_t sensor, void* record, int size) = 0;
    // type 0 asks for the simple message.
    virtual int GetErrorText(int code, char* buffer, int size, int type) = 0;

    // The installed tracker; no vendor library exists on this machine, so
    // until one is installed every call answers kNoTracker (and record reads
    // kNotOpen). Null goes back to that.
    static void install(std::shared_ptr<TrackerLibrary> tracker);
    static std::shared_ptr<TrackerLibrary> installed();
};

} // namespace platform
