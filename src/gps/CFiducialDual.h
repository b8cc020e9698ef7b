#pragma once

#include "gps/IFiducial.h"

// Two fiducial sensors; a generated third point completes the frame.
class CFiducialDual : public IFiducial {
public:
    std::wstring ToString() const override;
    int GetSensorCount() const override;
    XVector3by1 GetOrigin() const override;
    void SetSensorRecord(int index, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record) override;
    XVector3by1 AlignVector(const XVector3by1& v, const FiducialData& from, const FiducialData& to) const override;
};
