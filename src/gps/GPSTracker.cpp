/*
 * Configures the tracker for each tracking run, switches its transmitter off again, and reads
 * identity and offsets from a probe sensor's memory. StartTracking learns the drive bay revision
 * from the board, and ProbeAdjustment relies on it to choose between loading stored offsets and
 * clearing them. ProbeAdjustment stops a running session around the memory reads and then restarts
 * it. It calls methods that take its locks again, so CriticalSection has to let one thread enter
 * repeatedly.
 */
#include "gps/GPS.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/kvzLogger.h"

#include <cstdio>
#include <cstring>

// Configuring the tracker when tracking starts and stops, and reading the
// probe sensor's memory when a probe sensor is plugged in.
namespace kvz::gps {

namespace {

// These numbers go to the tracker library unchanged, so they follow its numbering and cannot be
// reordered freely.
enum SystemParameter : int {
    SelectTransmitter = 0,
    PowerLineFrequency = 1,
    AgcMode = 2,
    MeasurementRate = 3,
    MaximumRange = 4,
    Metric = 5,
};
enum SensorParameter : int {
    DataFormat = 0,
    AngleAlign = 1,
    Hemisphere = 2,
    FilterAlpha = 6,
    VitalProductData = 11,
};
enum TransmitterParameter : int {
    ReferenceFrame = 1,
    XyzReferenceFrame = 2,
    ModelString = 4,
};
constexpr int kAllTimeStampQ = 32;
constexpr int kSensorAgcOnly = 1;
constexpr uint16_t kLowRateBoard = 1;
constexpr uint16_t kRevision0Board = 46;
constexpr int kFilteredSensors = 4;

// The adaptive filter record: seven minimum alphas, seven maximum alphas,
// seven vibration values, then the switch at the next 4-byte boundary.
struct AdaptiveFilter {
    uint16_t alphaMin[7];
    uint16_t alphaMax[7];
    uint16_t vm[7];
    int32_t on;
};
// The 21 two-byte values take 42 bytes, and aligning the switch adds 2 of padding. The library
// gets the record as raw bytes, so a changed layout has to stop the build.
static_assert(offsetof(AdaptiveFilter, on) == 44 && sizeof(AdaptiveFilter) == 48);

kvzLogger::kvzLogHelper logInfo(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_INFO, 0);
}

} // namespace

bool Dll::StartTracking(bool notify)
{
    CriticalSectionLock tracking(m_csTracking);
    {
        CriticalSectionLock data(m_csData);
        m_probeRing.index = 0;
        m_probeRing.wrapped = false;
        m_needleRing.index = 0;
        m_needleRing.wrapped = false;
    }
    logInfo("Dll::StartTracking", __LINE__)(L"Starting TovixGPS Tracking...");

    const int16_t transmitter = 0;
    if (const int result = m_library->SetSystemParameter(SelectTransmitter, &transmitter, sizeof(transmitter));
        result != 0) {
        errorHandler(result);
        // Clearing the resume event makes the tracking thread pause in its next cycle instead of
        // trying the failed start again and again.
        StopGPS();
        return false;
    }

    platform::TrackerSystemConfiguration system{};
    errorHandler(m_library->GetBIRDSystemConfiguration(system));
    platform::TrackerBoardConfiguration board{};
    errorHandler(m_library->GetBoardConfiguration(0, board));
    const bool lowRate = board.boardValue == kLowRateBoard;
    // Board value 46 gives revision 0 and a rate of 200; value 1 gives revision 1, a rate of 37
    // and the higher minimum alpha.
    m_driveBayRevision = board.boardValue == kRevision0Board ? DriveBayRevision0 : DriveBayRevision1;

    char model[11] = {};
    errorHandler(m_library->GetTransmitterParameter(0, ModelString, model, sizeof(model)));
    model[sizeof(model) - 1] = '\0';
    std::printf("modeStringTx: %s\n", model);
    // Only the first eight characters are compared, so a model string with a suffix after them
    // still leaves the flag down.
    m_mrt = std::strncmp(model, "6DBBTUCT", 8) != 0;

    m_tracking = true;
    {
        // One lock spans the whole batch, so no sensor read by the tracking thread falls between
        // two settings.
        CriticalSectionLock device(m_csDevice);
        const double powerLine = 50.0;
        errorHandler(m_library->SetSystemParameter(PowerLineFrequency, &powerLine, sizeof(powerLine)));
        const int32_t agc = kSensorAgcOnly;
        errorHandler(m_library->SetSystemParameter(AgcMode, &agc, sizeof(agc)));
        const double range = 72.0;
        errorHandler(m_library->SetSystemParameter(MaximumRange, &range, sizeof(range)));
        const int32_t metric = 1;
        errorHandler(m_library->SetSystemParameter(Metric, &metric, sizeof(metric)));
        const double rate = lowRate ? 37.0 : 200.0;
        errorHandler(m_library->SetSystemParameter(MeasurementRate, &rate, sizeof(rate)));

        AdaptiveFilter filter{};
        const uint16_t vm[7] = {2, 4, 8, 16, 32, 32, 32};
        for (int i = 0; i < 7; ++i) {
            filter.alphaMin[i] = lowRate ? 500 : 360;
            filter.alphaMax[i] = 20000;
            filter.vm[i] = vm[i];
        }
        filter.on = 1;
        for (uint16_t sensor = 0; sensor < kFilteredSensors; ++sensor)
            errorHandler(m_library->SetSensorParameter(sensor, FilterAlpha, &filter, sizeof(filter)));

        const double zeroAngles[3] = {0.0, 0.0, 0.0};
        errorHandler(m_library->SetTransmitterParameter(0, ReferenceFrame, zeroAngles, sizeof(zeroAngles)));
        const int32_t xyzFrame = 0;
        errorHandler(m_library->SetTransmitterParameter(0, XyzReferenceFrame, &xyzFrame, sizeof(xyzFrame)));

        for (int32_t sensor = 0; sensor < system.numberSensors; ++sensor) {
            const auto id = static_cast<uint16_t>(sensor);
            // The format has to match the Record type whose size ReadRecord passes, or the bytes
            // would be read as the wrong fields.
            const int32_t format = kAllTimeStampQ;
            errorHandler(m_library->SetSensorParameter(id, DataFormat, &format, sizeof(format)));
            errorHandler(m_library->SetSensorParameter(id, AngleAlign, zeroAngles, sizeof(zeroAngles)));
            const int32_t hemisphere = 0;
            errorHandler(m_library->SetSensorParameter(id, Hemisphere, &hemisphere, sizeof(hemisphere)));
        }
    }
    if (notify)
        UpdateListeners();
    return m_tracking;
}

bool Dll::StopTracking(bool notify)
{
    CriticalSectionLock tracking(m_csTracking);
    logInfo("Dll::StopTracking", __LINE__)(L"Stopping TovixGPS Tracking...");
    {
        CriticalSectionLock device(m_csDevice);
        const int16_t off = -1;
        errorHandler(m_library->SetSystemParameter(SelectTransmitter, &off, sizeof(off)));
    }
    m_tracking = false;
    if (notify)
        UpdateListeners();
    return true;
}

uint8_t Dll::GetEEPROMValue(uint16_t port, uint16_t address)
{
    // Request and answer share these four bytes: the address goes in low byte first, so 260
    // becomes 4 and 1, and the value is taken from the third byte.
    uint8_t record[4] = {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8), 0, 0};
    m_library->GetSensorParameter(port, VitalProductData, record, sizeof(record));
    return record[2];
}

// Decodes a four-byte entry: byte 0 is the sign, where 1 means negative, byte 2 the whole part and
// byte 3 the fraction in 255ths; byte 1 is not read. Sign 1, whole 12 and fraction 51 give -12.2.
float Dll::GetEEPROMPackedValue(uint16_t port, uint16_t address)
{
    const float whole = GetEEPROMValue(port, static_cast<uint16_t>(address + 2));
    const float fraction = GetEEPROMValue(port, static_cast<uint16_t>(address + 3)) / 255.0f;
    const float value = whole + fraction;
    return GetEEPROMValue(port, address) == 1 ? -value : value;
}

StoredOffsets Dll::LoadOffsets(uint16_t port, uint16_t address)
{
    StoredOffsets offsets{};
    float* fields[] = {&offsets.x, &offsets.y, &offsets.z, &offsets.a, &offsets.e, &offsets.r};
    // Entries are 4 bytes apart, so a block fills 24 bytes: the one at 4 ends at 27 and the next
    // starts at 28. Bytes 0 to 3 are the identity checkNewProbe reads.
    for (int i = 0; i < 6; ++i)
        *fields[i] = GetEEPROMPackedValue(port, static_cast<uint16_t>(address + 4 * i));
    return offsets;
}

void Dll::LoadEEPROMParams(uint16_t port)
{
    const StoredOffsets first = LoadOffsets(port, 4);
    const StoredOffsets second = LoadOffsets(port, 28);
    CriticalSectionLock data(m_csData);
    m_transform.LoadEEPROMParams(first, second);
}

void Dll::ClearLoadedParams()
{
    CriticalSectionLock data(m_csData);
    m_transform.ClearLoadedParams();
}

bool Dll::checkNewProbe()
{
    const auto port = static_cast<uint16_t>(m_probePort.load());
    uint8_t bytes[4];
    for (uint16_t address = 0; address < 4; ++address)
        bytes[address] = GetEEPROMValue(port, address);
    const bool newProbe = bytes[0] == 1 && bytes[1] == 20 && bytes[2] == 10 && (bytes[3] == 1 || bytes[3] == 2);
    const bool sti = bytes[0] == 2 && bytes[1] == 20 && bytes[2] == 14 && bytes[3] == 1;
    // An STI probe raises both flags, so the new-probe flag alone does not tell the two kinds
    // apart.
    m_newProbe = newProbe || sti;
    m_stiProbe = sti;
    return newProbe || sti;
}

DriveBayRevision Dll::ProbeAdjustment(uint16_t port)
{
    bool wasTracking = false;
    DriveBayRevision revision = DriveBayRevision0;
    {
        // The data lock comes between the other two: a cycle holds it while
        // it waits for the device lock.
        CriticalSectionLock tracking(m_csTracking);
        CriticalSectionLock data(m_csData);
        CriticalSectionLock device(m_csDevice);
        wasTracking = m_tracking;
        if (wasTracking)
            StopTracking(false);
        // The revision tested here comes from the last StartTracking; before a first start it is
        // revision 0, which clears the loaded offsets without reading the memory.
        if (m_driveBayRevision == DriveBayRevision1 && checkNewProbe())
            LoadEEPROMParams(port);
        else
            ClearLoadedParams();
        if (wasTracking)
            StartTracking(false);
        // Read after the restart, because StartTracking may have set the revision anew.
        revision = m_driveBayRevision;
    }
    // The listeners are told once the data lock is free: the tracking thread
    // holds the listener lock while a listener waits for the data lock.
    if (wasTracking)
        UpdateListeners();
    return revision;
}

} // namespace kvz::gps
