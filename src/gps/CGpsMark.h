#pragma once

#include "gps/FiducialData.h"
#include "gps/PositionAngles.h"
#include "platform/CString.h"
#include "platform/TrackerRecords.h"
#include "sysutil/XVector3by1.h"

#include <string>

// A point in tracker space (mm, transmitter frame) with an orientation
// (degrees), an index, a name and the fiducial pose at the time it was
// stored. A mark whose six numbers are all exactly 0 is reset: it has no
// position.
class CGpsMark : public tagDOUBLE_POSITION_ANGLES {
public:
    explicit CGpsMark(int index = -1);
    CGpsMark(int index, const XVector3by1& position);
    CGpsMark(const tagDOUBLE_POSITION_ANGLES& record);
    CGpsMark(const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record);
    CGpsMark(const CGpsMark& other);
    virtual ~CGpsMark();

    CGpsMark& operator=(const CGpsMark& other);
    // Index and name stay; the snapshot is emptied.
    CGpsMark& operator=(const tagDOUBLE_POSITION_ANGLES& record);
    CGpsMark& operator=(const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record);

    bool operator<(const CGpsMark& other) const;
    // Position only; the angles stay.
    CGpsMark& operator*=(double factor);
    CGpsMark& operator+=(const CGpsMark& other);
    CGpsMark& operator+=(const XVector3by1& offset);

    int GetID() const;
    bool IsIdValid() const;
    CString GetName() const;
    void SetName(const CString& name);

    XVector3by1 GetPosition() const;
    void SetPosition(const XVector3by1& position);
    void SetPosition(double px, double py, double pz);
    XVector3by1 GetOrientation() const;
    void SetOrientation(const XVector3by1& angles);
    void SetOrientation(double pa, double pe, double pr);

    const FiducialData& GetFiducial() const;
    void SetFiducial(const FiducialData& fiducial);

    bool IsReset() const;
    void Reset();

    std::wstring ToString() const;

private:
    template <typename Record>
    void AssignBase(const Record& record)
    {
        kvz::gps::copyPositionAngles(*this, record);
    }

    int m_index;
    CString m_name;
    FiducialData m_fiducial;
};
