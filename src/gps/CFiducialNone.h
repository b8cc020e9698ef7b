/*
 * Declares the pass-through variant of IFiducial, which keeps no state of its own and answers from
 * its arguments or with constants.
 */
#pragma once

#include "gps/IFiducial.h"

// No fiducial sensor: marks stay where they were stored, in transmitter coordinates.
class CFiducialNone : public IFiducial {
public:
    std::wstring ToString() const override;
    int GetSensorCount() const override;
    XVector3by1 GetOrigin() const override;
    void SetSensorRecord(int index, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record) override;
    XVector3by1 AlignVector(const XVector3by1& v, const FiducialData& from, const FiducialData& to) const override;
    uint16_t GetQuality() const override;
    XVector3by1 BaseMarkToTransmitter(const CGpsMark& mark, int log) const override;
    // The only method here that changes its mark: it writes position and angles into it, and
    // BaseMarkToTransmitter depends on that position being there.
    XVector3by1 BaseToFiducial(CGpsMark& mark, const XVector3by1& position, const XVector3by1& angles,
                               int log) const override;
    XVector3by1 AlignFiducial(const CGpsMark& a, const CGpsMark& b) const override;
};
