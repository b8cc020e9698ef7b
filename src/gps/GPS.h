#pragma once

#include "foundation/CValue.h"
#include "foundation/CriticalSection.h"
#include "gps/CGpsMark.h"
#include "gps/Params.h"
#include "gps/Transform.h"
#include "platform/Event.h"
#include "platform/TrackerLibrary.h"
#include "platform/TrackerRecords.h"
#include "sysutil/UPoint.h"
#include "sysutil/XMatrix3by3.h"
#include "sysutil/XVector3by1.h"
#include "utility/uData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class CNeedleCalibration;
class CProbeCalibration;

namespace kvz::gps {

// A tracker channel; the number goes to the tracker as a 16-bit sensor id.
// The operator screens use 0 and 1 for probe sensors, 2 and 3 for needles.
enum SensorPort : int32_t {
    SensorNone = -1,
    Sensor0 = 0,
    Sensor1 = 1,
    Sensor2 = 2,
    Sensor3 = 3,
};

enum DriveBayRevision : int32_t {
    DriveBayRevision0 = 0,
    DriveBayRevision1 = 1,
};

// The process-wide session of the electromagnetic tracker. Its thread opens
// the tracker, configures it whenever tracking starts, reads the probe, the
// needle and the fiducial sensors once per period, hands the readings to the
// transform, keeps every raw probe and needle record in a ring and calls the
// update callback after every cycle.
//
// Locks, in the order they are taken when more than one is held: tracking,
// data, device. The listener lock is taken alone. The transform, the
// calibration it holds, the ports and the fiducial port list change only
// under the data lock, so a caller may convert points, calibrate and change
// ports while cycles run.
class Dll {
public:
    using UpdateCallback = void (*)();
    using NotifyCallback = bool (*)(void* user, const void* record, int index, uData type, int size);

    static constexpr int kRingSize = 100000;
    static constexpr int kRecordSize = static_cast<int>(sizeof(tagDOUBLE_ALL_TIME_STAMP_Q_RECORD));

    static Dll* getInstance(bool initialize);
    static void destroy();
    static Dll* _gpsdll;

    virtual ~Dll();
    Dll(const Dll&) = delete;
    Dll& operator=(const Dll&) = delete;

    void StartGPS();
    void StopGPS();
    bool IsTracking() const { return m_tracking; }
    bool IsStarting() const { return m_starting; }
    bool IsGPSAvailable() const { return m_available; }
    bool GetMRTFlag() const { return m_mrt; }
    bool GetNewProbeFlag() const { return m_newProbe; }
    bool GetSTIProbeFlag() const { return m_stiProbe; }

    UpdateCallback SetUpdateCallback(UpdateCallback callback);
    void SetNotifyCallback(NotifyCallback callback, void* user);

    void SetSensorConfig(SensorPort probe, SensorPort needle, const std::vector<SensorPort>& fiducials);
    XVector3by1 GetSensorPosition(SensorPort port, SensorPort kind);
    int GetSensorSN(SensorPort port);

    void SetDataRate(double rate);
    void SetGPSDataRate(int rate);
    int GetRawDataRate() const;
    int GetRawDataCount(uData type) const;
    void* GetRawDataFrame(uData type, int frame);

    Params getGpsParams() const;
    int InitMemory(int probeCount, int needleCount, int needleTestCount, int probeTestCount);

    // Forwards to the transform, under the data lock.
    void SetImageDimension(double width, double depth);
    void SetProbeCaliParams(const CProbeCalibration& c, const PosAngOffsets& a, const PosAngOffsets& b,
                            bool useOffsets, bool overrideAxial, double axialFactor, double upOffset,
                            bool useEEPROM, bool stiProbe);
    void SetNeedleCaliParams(const CNeedleCalibration& calibration, bool needle);
    void MarkProbeLocation();
    XMatrix3by3 GetCaliProbe() const;
    XVector3by1 GetMiddlePointVector() const;
    XVector3by1 GetNeedleTipVector() const;
    int CalculateAER(XVector3by1& angles, const XMatrix3by3& matrix) const;
    void UsPtToGpsPt(const QRParams& point, CGpsMark& mark, int debug) const;
    void UsPtToGpsPtByMarkedProbe(const QRParams& point, CGpsMark& mark, int debug) const;
    UPoint GpsPtToUsPt(const CGpsMark& mark, int debug) const;
    void MarkNeedleTip(CGpsMark& mark, int debug) const;
    CValue DistanceToPlane(const CGpsMark& mark) const;
    CGpsMark GetImagePlaneCenter() const;
    CGpsMark GetOffsetToImagePlane(double lateral, double depth, double normal) const;

    // Probe calibration: image points are kept as (b, a), that is (depth,
    // lateral).
    int SetPoint(double a, double b);
    int CalibrateProbe();

    // Needle calibration.
    int CalibrateNeedleTip();
    int CalibrateNeedleStep2();
    int CalibrateNeedleStep3();
    int CalibrateNeedleMethod2Step1();
    int CalibrateNeedleMethod2Step2();
    int CalibrateNeedleMethod2Step3();

    DriveBayRevision ProbeAdjustment(uint16_t port);
    bool checkNewProbe();

private:
    using Record = tagDOUBLE_ALL_TIME_STAMP_Q_RECORD;

    struct Ring {
        std::unique_ptr<Record[]> records; // not "slots": Qt defines that word as a macro
        int index = 0;
        bool wrapped = false;
    };

    Dll();

    bool initialize();
    void InitGPS();
    static void InvokeTrackingThread(void* session);
    void TrackingThread();
    bool IsThreadAlive() const { return m_thread.joinable(); }
    bool UpdateListeners();
    void OpenTracker();
    int GetNeedleInfo();
    void Store(Ring& ring, const Record& record, uData type);
    const Ring* RingOf(uData type) const;
    // notify false leaves telling the listeners to the caller, who must not
    // hold the data lock then: a listener reads the record under it.
    bool StartTracking(bool notify = true);
    bool StopTracking(bool notify = true);
    void errorHandler(int code);

    // One record read under the device lock.
    int ReadRecord(uint16_t sensor, Record& record);
    // The rotation and position of a record read from the sensor; a failed
    // read is reported and the zeroed record used as it stands.
    std::pair<XMatrix3by3, XVector3by1> ReadPose(uint16_t sensor);
    // The tracker point of offset (sensor frame) at the sensor's pose now;
    // the offset becomes the method-2 offset.
    int RecordOffsetPoint(uint16_t sensor, const XVector3by1& offset);
    // The recorded point in the sensor's frame now becomes the middle point.
    int MiddleFromRecordedPoint(uint16_t sensor);

    uint8_t GetEEPROMValue(uint16_t port, uint16_t address);
    float GetEEPROMPackedValue(uint16_t port, uint16_t address);
    StoredOffsets LoadOffsets(uint16_t port, uint16_t address);
    void LoadEEPROMParams(uint16_t port);
    void ClearLoadedParams();

    std::vector<Record> m_needleSamples;
    std::vector<Record> m_probeSamples;
    std::vector<std::pair<double, double>> m_imagePoints;
    UpdateCallback m_updateCallback = nullptr;
    Transform m_transform;
    std::atomic<DriveBayRevision> m_driveBayRevision{DriveBayRevision0};
    std::atomic<double> m_period{25.0};
    std::atomic<bool> m_newProbe{false};
    std::atomic<bool> m_stiProbe{false};
    std::atomic<int32_t> m_probePort{SensorNone};
    std::atomic<int32_t> m_needlePort{SensorNone};
    std::vector<SensorPort> m_fiducialPorts;
    bool m_initializeOnCreate = false;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
    platform::Event m_resume{true, false};
    CriticalSection m_csListener;
    CriticalSection m_csDevice;
    CriticalSection m_csTracking;
    std::atomic<bool> m_mrt{false};
    XVector3by1 m_method2Offset;
    XVector3by1 m_recordedPoint;
    CriticalSection m_csData;
    std::atomic<bool> m_tracking{false};
    std::atomic<bool> m_starting{false};
    std::atomic<bool> m_available{false};
    int m_probeCount = 0;
    int m_probeTestCount = 0;
    int m_needleCount = 0;
    int m_needleTestCount = 0;
    Ring m_probeRing;
    Ring m_needleRing;
    NotifyCallback m_notifyCallback = nullptr;
    void* m_notifyUser = nullptr;
    // Taken once, at construction: the thread calls it until it ends.
    std::shared_ptr<platform::TrackerLibrary> m_library;
};

} // namespace kvz::gps
