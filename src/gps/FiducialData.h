#pragma once

#include "gps/SensorRecord.h"
#include "platform/CString.h"

#include <cstdint>

class CEntity;

// The pose of the fiducial sensors at the moment a mark was stored: up to
// three samples and how many of them count. A two-sensor snapshot keeps a
// generated point (position only) in its third entry.
class FiducialData {
public:
    static constexpr int kMaxSensors = 3;

    FiducialData();
    FiducialData(const FiducialData& other);
    FiducialData& operator=(const FiducialData& other);
    ~FiducialData();

    // The worst (largest) quality of the samples the count covers; 9999 when
    // one of them has no position or the count is not 1 to 3.
    uint16_t GetQuality() const;
    bool IsEmpty() const;
    void Reset();

    // Attributes "fiducial_x0" .. "fiducial_r2" and "fiducial_size" of the
    // element. Qualities and matrices are not stored: Load rebuilds the
    // matrices from the angles and regenerates the third point of a
    // two-sensor snapshot. Both are false on an empty handle.
    bool Load(const CEntity& entity);
    bool Save(const CEntity& entity) const;

    CString ToString() const;

    // The position of entry 2 from sensors 0 and 1 of a two-sensor
    // snapshot; its angles, quality and matrix stay as they are.
    void RegenerateThirdPoint();

    SensorRecord m_sensors[kMaxSensors];
    uint16_t m_size;
};
