/*
 * Implements a mark as a plain position-and-angles record with an index, a name and a fiducial
 * snapshot added. Constructors start from the reset state and then copy in what they are given.
 * Assigning a bare record renews position, angles and snapshot, while assigning another mark
 * copies everything.
 */
#include "gps/CGpsMark.h"

#include "platform/WideFormat.h"

CGpsMark::CGpsMark(int index) : tagDOUBLE_POSITION_ANGLES{}, m_index(index)
{
    Reset();
}

CGpsMark::CGpsMark(int index, const XVector3by1& position) : CGpsMark(index)
{
    SetPosition(position);
}

// A mark built from a record gets index -1, so IsIdValid is false, and it has no snapshot.
CGpsMark::CGpsMark(const tagDOUBLE_POSITION_ANGLES& record) : CGpsMark(-1)
{
    AssignBase(record);
}

CGpsMark::CGpsMark(const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record) : CGpsMark(-1)
{
    AssignBase(record);
}

CGpsMark::CGpsMark(const CGpsMark& other) = default;
CGpsMark::~CGpsMark() = default;

CGpsMark& CGpsMark::operator=(const CGpsMark& other)
{
    if (this != &other) {
        AssignBase(other);
        m_index = other.m_index;
        m_name = other.m_name;
        m_fiducial = other.m_fiducial;
    }
    return *this;
}

CGpsMark& CGpsMark::operator=(const tagDOUBLE_POSITION_ANGLES& record)
{
    // The reset comes first because AssignBase fills only the base fields; without it the snapshot
    // of the former position would stay attached to the new one.
    Reset();
    AssignBase(record);
    return *this;
}

CGpsMark& CGpsMark::operator=(const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record)
{
    Reset();
    AssignBase(record);
    return *this;
}

// Compares the index alone, so an ordered set would treat two marks with the same index as
// duplicates, whatever their positions.
bool CGpsMark::operator<(const CGpsMark& other) const { return m_index < other.m_index; }

CGpsMark& CGpsMark::operator*=(double factor)
{
    x *= factor;
    y *= factor;
    z *= factor;
    return *this;
}

// GetPosition returns a copy, so adding a mark to itself doubles it correctly.
CGpsMark& CGpsMark::operator+=(const CGpsMark& other) { return *this += other.GetPosition(); }

CGpsMark& CGpsMark::operator+=(const XVector3by1& offset)
{
    x += offset.x;
    y += offset.y;
    z += offset.z;
    return *this;
}

int CGpsMark::GetID() const { return m_index; }
bool CGpsMark::IsIdValid() const { return m_index >= 0; }
CString CGpsMark::GetName() const { return m_name; }
void CGpsMark::SetName(const CString& name) { m_name = name; }

XVector3by1 CGpsMark::GetPosition() const { return XVector3by1(x, y, z); }
void CGpsMark::SetPosition(const XVector3by1& position) { SetPosition(position.x, position.y, position.z); }

void CGpsMark::SetPosition(double px, double py, double pz)
{
    x = px;
    y = py;
    z = pz;
}

XVector3by1 CGpsMark::GetOrientation() const { return XVector3by1(a, e, r); }
void CGpsMark::SetOrientation(const XVector3by1& angles) { SetOrientation(angles.x, angles.y, angles.z); }

void CGpsMark::SetOrientation(double pa, double pe, double pr)
{
    a = pa;
    e = pe;
    r = pr;
}

const FiducialData& CGpsMark::GetFiducial() const { return m_fiducial; }
void CGpsMark::SetFiducial(const FiducialData& fiducial) { m_fiducial = fiducial; }

bool CGpsMark::IsReset() const
{
    // The comparison is exact: 0.001 in any field makes the mark count as set, while a real point
    // at the origin with zero angles counts as reset.
    return x == 0.0 && y == 0.0 && z == 0.0 && a == 0.0 && e == 0.0 && r == 0.0;
}

void CGpsMark::Reset()
{
    // Index and name survive, which lets a mark be emptied and filled again under the same
    // identity.
    x = y = z = a = e = r = 0.0;
    m_fiducial.Reset();
}

std::wstring CGpsMark::ToString() const
{
    return platform::wformat(L"id[%d], name[%s], location[%.2f %.2f %.2f]\n", m_index,
                             static_cast<const wchar_t*>(m_name), x, y, z) +
           static_cast<const wchar_t*>(m_fiducial.ToString());
}
