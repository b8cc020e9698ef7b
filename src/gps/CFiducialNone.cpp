/*
 * Stands in for a fiducial when there is none, so that callers need no special case: records are
 * dropped and vectors and positions pass through unchanged. BaseToFiducial stores a position in
 * the mark, and BaseMarkToTransmitter later reads back exactly that one.
 */
#include "gps/CFiducialNone.h"

std::wstring CFiducialNone::ToString() const { return L"CFiducialNone"; }
int CFiducialNone::GetSensorCount() const { return 0; }
XVector3by1 CFiducialNone::GetOrigin() const { return XVector3by1(); }
void CFiducialNone::SetSensorRecord(int, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD&) {}

XVector3by1 CFiducialNone::AlignVector(const XVector3by1& v, const FiducialData&, const FiducialData&) const
{
    return v;
}

uint16_t CFiducialNone::GetQuality() const { return 0; }

XVector3by1 CFiducialNone::BaseMarkToTransmitter(const CGpsMark& mark, int) const { return mark.GetPosition(); }

XVector3by1 CFiducialNone::BaseToFiducial(CGpsMark& mark, const XVector3by1& position, const XVector3by1& angles,
                                          int) const
{
    // The mark is changed as well as the position returned; its name, index and fiducial snapshot
    // stay untouched.
    mark.SetPosition(position);
    mark.SetOrientation(angles);
    return position;
}

// The second mark plays no part, since there is no reference motion to correct for.
XVector3by1 CFiducialNone::AlignFiducial(const CGpsMark& a, const CGpsMark&) const { return a.GetPosition(); }
