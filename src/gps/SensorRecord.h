#pragma once

#include "platform/CString.h"
#include "platform/TrackerRecords.h"
#include "sysutil/XMatrix3by3.h"
#include "sysutil/XVector3by1.h"

#include <cstdint>

// One sample of one fiducial sensor. Quality 9999 means the record holds no
// sample.
class SensorRecord {
public:
    static constexpr uint16_t kNoQuality = 9999;

    SensorRecord();
    SensorRecord(const SensorRecord& other);
    SensorRecord& operator=(const SensorRecord& other);
    // Copies position, angles and quality; the matrix is the record's
    // rotation array transposed. Quaternion and time are dropped.
    SensorRecord& operator=(const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record);

    XVector3by1 GetPosition() const;
    XVector3by1 GetOrientation() const;
    // The position is not the origin (within 1e-12 per component).
    bool IsValid() const;
    bool IsReset() const;
    void Reset();

    // A third point off the line of the two sensors, so that two sensors
    // still span a frame: the mean of both positions each pushed along its
    // own sensor direction by the sensors' distance. A point that still
    // falls on the line is logged and returned all the same.
    XVector3by1 generateThirdPoint(const SensorRecord& other) const;

    CString ToString() const;

    double x;
    double y;
    double z;
    double a;
    double e;
    double r;
    uint16_t quality;
    XMatrix3by3 matrix;
};
