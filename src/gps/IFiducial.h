#pragma once

#include "foundation/CriticalSection.h"
#include "gps/CGpsMark.h"
#include "gps/FiducialData.h"
#include "platform/TrackerRecords.h"
#include "sysutil/XVector3by1.h"

#include <cstdint>
#include <string>

// The fiducial sensors fixed to the patient. An arrangement keeps their
// latest samples and converts between transmitter coordinates and base
// marks: positions relative to the fiducial origin, stored with the
// fiducial pose of their time, so that they follow the patient.
//
// One process-wide lock serialises every arrangement's current snapshot:
// the tracking thread writes samples while other threads convert marks.
class IFiducial {
public:
    IFiducial();
    IFiducial(const IFiducial& other);
    IFiducial& operator=(const IFiducial& other);
    virtual ~IFiducial();

    virtual std::wstring ToString() const = 0;
    virtual int GetSensorCount() const = 0;
    // The origin of the fiducial frame in transmitter coordinates.
    virtual XVector3by1 GetOrigin() const = 0;
    // The current snapshot's quality: 9999 while it is empty or a sensor it
    // counts has no position.
    virtual uint16_t GetQuality() const;
    // The latest sample of fiducial sensor index (its port's place in the
    // session's list); indexes the arrangement has no sensor for are ignored.
    virtual void SetSensorRecord(int index, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record) = 0;
    // The transmitter position of a base mark under the current fiducial pose.
    virtual XVector3by1 BaseMarkToTransmitter(const CGpsMark& mark, int log) const;
    // Writes position (less the fiducial origin), angles and the current
    // snapshot into mark and returns the base position. With no samples yet
    // the mark is left alone and the position returned as it is.
    virtual XVector3by1 BaseToFiducial(CGpsMark& mark, const XVector3by1& position, const XVector3by1& angles,
                                       int log) const;
    // a's position turned by the change of fiducial pose from a's snapshot to b's.
    virtual XVector3by1 AlignFiducial(const CGpsMark& a, const CGpsMark& b) const;
    // v turned by the change of fiducial pose from one snapshot to another.
    virtual XVector3by1 AlignVector(const XVector3by1& v, const FiducialData& from, const FiducialData& to) const = 0;

protected:
    // Stores the record as sensor index and sets the count to index + 1,
    // under the lock.
    void WriteSensor(int index, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record);
    // The class name, a colon and the snapshot's text, under the lock.
    std::wstring Describe(const wchar_t* className) const;
    // The sensor's position (or the mean of the first count sensors when the
    // profile says the frame is not anchored at sensor 0), under the lock.
    XVector3by1 OriginOf(int count) const;

    // An integer of the profile section "Settings\GPSTracking".
    static int TrackingSetting(const wchar_t* name, int defaultValue);

    // M_to · M_from⁻¹ · v with the matrices of sample i.
    static XVector3by1 SensorRotation(const XVector3by1& v, const FiducialData& from, const FiducialData& to, int i);
    // The rotation carrying the from-snapshot's sensor 1 and entry 2 (each
    // taken from sensor 0) onto the to-snapshot's, applied to v.
    static XVector3by1 ThreePointRotation(const XVector3by1& v, const FiducialData& from, const FiducialData& to);

    static CriticalSection m_csFiducial;
    FiducialData m_data;
};
