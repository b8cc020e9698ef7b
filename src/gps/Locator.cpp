/*
 * Runs a registration on one landmark and moves marks of earlier studies into the current one.
 * Start, Next and Finish lead m_state from 0 through 1 to 2, and the reading taken on the way
 * lands in m_currentPoint. For history, SetPriorRegistrationInfo first fills m_priorPoint and
 * m_rotation from a stored entry, and TransformLocation then maps marks with these two and
 * m_currentPoint. Landmark names and the active scheme live in profile settings, against which a
 * loaded scheme can be compared and to which it can be written.
 */
#include "gps/Locator.h"

#include "commonui/LocalizedText.h"
#include "gps/FiducialFactory.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <memory>

namespace {

std::wstring fixed2(double value)
{
    return platform::wformat(L"%.2f", value);
}

std::wstring triple(const XVector3by1& v)
{
    return fixed2(v.x) + L" " + fixed2(v.y) + L" " + fixed2(v.z);
}

} // namespace

GLocator::GLocator()
{
    m_scheme = Scheme1P;
}

// Markers and history sets start empty: only the scheme part is copied.
GLocator::GLocator(const GLocator& other) : IOrganRegister()
{
    *this = other;
}

GLocator& GLocator::operator=(const GLocator& other)
{
    if (this != &other) {
        // IOrganRegister's own assignment is not called, so the target keeps the markers and
        // history sets it already has.
        CopyCommon(other);
        m_state = other.m_state;
        m_landmarkName = other.m_landmarkName;
        m_landmarkOrientation = other.m_landmarkOrientation;
    }
    return *this;
}

GLocator::~GLocator() = default;

void GLocator::CopyCommon(const GLocator& other)
{
    m_version = other.m_version;
    m_scheme = other.m_scheme;
    m_rotation = other.m_rotation;
    m_priorPoint = other.m_priorPoint;
    m_currentPoint = other.m_currentPoint;
}

CString GLocator::OrganName()
{
    return CString(sysutil::GetProfileStringW(kSection, L"OrganReg_Organ", L""));
}

CString GLocator::ActiveScheme(const wchar_t* defaultValue)
{
    return CString(sysutil::GetProfileStringW(kSection, L"OrganReg_Scheme", defaultValue));
}

CString GLocator::OrganValue(const wchar_t* scheme, const wchar_t* point)
{
    // The key is built from the current organ, the scheme and the point, so a change of organ
    // changes which value is read.
    return CString(sysutil::GetProfileStringW(kSection, GenerateID(OrganName(), scheme, point), L""));
}

void GLocator::WriteOrganValue(const wchar_t* scheme, const wchar_t* point, const CString& value)
{
    sysutil::WriteProfileStringW(kSection, GenerateID(OrganName(), scheme, point), value);
}

void GLocator::Start()
{
    m_state = 1;
    m_landmarkName = OrganValue(L"Scheme1P", L"Position");
}

void GLocator::Next(const CGpsMark& mark)
{
    // A reading is taken only in state 1; before Start or after Finish it is dropped, so a
    // finished landmark is not overwritten by a later call.
    if (m_state != 1)
        return;
    m_currentPoint.SetPosition(mark.GetPosition());
    m_currentPoint.SetOrientation(mark.GetOrientation());
    m_currentPoint.SetFiducial(mark.GetFiducial());
    m_landmarkOrientation = mark.GetOrientation();
    Finish();
}

void GLocator::Finish()
{
    m_state = 2;
}

void GLocator::Cancel()
{
    Reset();
}

bool GLocator::IsStarted() const
{
    return m_state > 0;
}

bool GLocator::IsDone() const
{
    return m_state == 2;
}

CString GLocator::GetGuide() const
{
    switch (m_state) {
    case 0:
        return GetStr("organreg.msg.scheme1p.unknown");
    case 1:
        return GetStr("organreg.msg.scheme1p.position", m_landmarkName);
    case 2:
        return GetStr("organreg.msg.done", GetStr("organreg.msg.scheme.singleline1p", L"Scheme1P", m_landmarkName));
    default:
        return CString();
    }
}

void GLocator::Reset()
{
    IOrganRegister::Reset();
    // Virtual, so a derived locator clears its own steps and points here, also when Cancel is
    // called.
    ResetPrivate();
    m_version.clear();
    // A zero matrix marks that no prior registration is set, and TransformLocation then leaves
    // marks alone; an identity matrix would mean a pure translation instead.
    m_rotation.zero();
    m_priorPoint.Reset();
    m_currentPoint.Reset();
}

void GLocator::ResetPrivate()
{
    m_state = 0;
    m_landmarkName.Empty();
    m_landmarkOrientation.zero();
}

unsigned GLocator::CountOrganPoints() const
{
    return IsDone() ? 1 : 0;
}

unsigned GLocator::GetOrganPoints(std::vector<CGpsMark>& points) const
{
    points.clear();
    if (IsDone()) {
        CGpsMark point(-1);
        point.SetPosition(m_currentPoint.GetPosition());
        point.SetFiducial(m_currentPoint.GetFiducial());
        points.push_back(point);
    }
    return static_cast<unsigned>(points.size());
}

XVector3by1 GLocator::GetOriginPosition() const
{
    return m_currentPoint.GetPosition();
}

void GLocator::SetOriginPosition(double x, double y, double z)
{
    m_currentPoint.SetPosition(x, y, z);
}

void GLocator::SetLandmarkOrientation(double a, double e, double r)
{
    m_landmarkOrientation.set(a, e, r);
}

CEntity GLocator::PrepareRegistration(CEntity& organ, const wchar_t* scheme) const
{
    if (!organ.IsValid())
        return CEntity();
    organ.SetAttribute(L"name", OrganName().str());
    CEntity registration = organ.GetValueEntity(L"Registration", true);
    if (registration.IsValid()) {
        // Old Point children go first, so storing into the same entry again does not leave two
        // points with one index.
        registration.DeleteChildren();
        registration.SetAttribute(L"scheme", scheme);
    }
    return registration;
}

CEntity GLocator::WritePoint(const CEntity& registration, int index, const CString& name, const CGpsMark& mark,
                             const XVector3by1* angles)
{
    CEntity point(L"Point", registration);
    point.SetAttribute(L"index", index);
    point.SetAttribute(L"name", name.str());
    const XVector3by1 p = mark.GetPosition();
    point.SetAttributeDouble(L"x", p.x, -1);
    point.SetAttributeDouble(L"y", p.y, -1);
    point.SetAttributeDouble(L"z", p.z, -1);
    // The three-point scheme passes null, and its points then get no a, e and r attributes.
    if (angles) {
        point.SetAttributeDouble(L"a", angles->x, -1);
        point.SetAttributeDouble(L"e", angles->y, -1);
        point.SetAttributeDouble(L"r", angles->z, -1);
    }
    mark.GetFiducial().Save(point);
    return point;
}

CGpsMark GLocator::ReadPoint(const CEntity& point)
{
    CGpsMark mark;
    if (!point.IsValid())
        return mark;
    mark.SetPosition(point.GetAttributeDouble(L"x", 0), point.GetAttributeDouble(L"y", 0),
                     point.GetAttributeDouble(L"z", 0));
    FiducialData fiducial;
    fiducial.Load(point);
    mark.SetFiducial(fiducial);
    return mark;
}

bool GLocator::StoreRegistrationData(CEntity& organ)
{
    if (!organ.IsValid())
        return false;
    const CEntity registration = PrepareRegistration(organ, L"Scheme1P");
    if (registration.IsValid())
        WritePoint(registration, 0, m_landmarkName, m_currentPoint, &m_landmarkOrientation);
    return true;
}

void GLocator::LoadScheme(const CEntity& registration)
{
    if (!registration.IsValid())
        return;
    const CEntity point = registration.Query(L"./Point[@index = 0]");
    if (!point.IsValid())
        return;
    // Just the name and orientation are taken over. m_state and m_currentPoint stay as they are,
    // so loading a scheme does not make the locator done.
    m_landmarkName = CString(point.GetAttribute(L"name"));
    m_landmarkOrientation.set(point.GetAttributeDouble(L"a", 0), point.GetAttributeDouble(L"e", 0),
                              point.GetAttributeDouble(L"r", 0));
}

CString GLocator::LoadedSchemeToString() const
{
    return CString(platform::wformat(L"%s[%s]", L"Scheme1P", static_cast<const wchar_t*>(m_landmarkName)));
}

CString GLocator::ActiveSchemeToString() const
{
    // Without a configured scheme the default Scheme3P applies, so this gives an empty string,
    // which no loaded one-point scheme can equal.
    if (!(ActiveScheme(L"Scheme3P") == L"Scheme1P"))
        return CString();
    const CString landmark = OrganValue(L"Scheme1P", L"Position");
    return CString(platform::wformat(L"%s[%s]", L"Scheme1P", static_cast<const wchar_t*>(landmark)));
}

bool GLocator::IsEqualToActiveScheme() const
{
    // Both calls are virtual, so this serves GLocator3P unchanged. With landmark A loaded and B
    // configured, Scheme1P[A] differs from Scheme1P[B] and the result is false. LoadScheme has to
    // run first to supply the loaded side.
    return LoadedSchemeToString() == ActiveSchemeToString();
}

void GLocator::ApplyLoadedScheme() const
{
    // LocatorFactory reads the same OrganReg_Scheme value on reload, so the shared locator follows
    // the scheme written here.
    sysutil::WriteProfileStringW(kSection, L"OrganReg_Scheme", L"Scheme1P");
    WriteOrganValue(L"Scheme1P", L"Position", m_landmarkName);
}

CEntity GLocator::PriorRegistration(const CEntity& organ)
{
    if (!IsDone())
        return CEntity();
    // Set before the scheme check, so a rotation left by an entry loaded earlier does not carry
    // over to this one. GLocator keeps the identity; GLocator3P replaces it.
    m_rotation.identity();
    m_priorPoint.Reset();
    const CEntity registration = organ.Query(L"./Registration");
    if (!registration.IsValid() || registration.GetAttribute(L"scheme") != GetSchemeName().str())
        return CEntity();
    return registration;
}

void GLocator::SetPriorRegistrationInfo(const CEntity& organ)
{
    const CEntity registration = PriorRegistration(organ);
    if (!registration.IsValid())
        return;
    const CEntity point = registration.Query(L"./Point[@index = 0]");
    if (!point.IsValid())
        return;
    m_priorPoint = ReadPoint(point);
    m_priorPoint.SetOrientation(point.GetAttributeDouble(L"a", 0), point.GetAttributeDouble(L"e", 0),
                                point.GetAttributeDouble(L"r", 0));
}

void GLocator::TransformLocation(const CEntity& mark, CGpsMark& out) const
{
    if (m_rotation.isZero() || !mark.IsValid())
        return;
    const CGpsMark earlier = ReadPoint(mark);
    const FiducialData& fiducial = earlier.GetFiducial();
    // One handler, chosen by m_size, aligns the two snapshots, so their sizes have to agree;
    // otherwise out is left untouched.
    if (fiducial.m_size != m_priorPoint.GetFiducial().m_size) {
        kvzLogger::kvzLogHelper(__FILE__, "GLocator::TransformLocation", __LINE__, kvzLogger::LOG_WARN, 0)(
            L"The numbers of fiducial sensors between the history markers and their registration landmarks do not "
            L"match");
        return;
    }
    const std::unique_ptr<IFiducial> handler = FiducialFactory::CreateFiducial(fiducial.m_size);
    if (!handler)
        return;
    XVector3by1 p = handler->AlignVector(earlier.GetPosition(), fiducial, m_priorPoint.GetFiducial());
    // The aligned position is taken relative to the prior landmark, turned, and set down at the
    // current one. With an identity rotation, prior landmark (10, 0, 0), current landmark (12, 1,
    // 0) and aligned mark (15, 5, 0), the offset (5, 5, 0) gives (17, 6, 0).
    p = m_rotation * (p - m_priorPoint.GetPosition()) + m_currentPoint.GetPosition();
    out.SetPosition(p);
    // The position now belongs to the current study, so it is paired with the current landmark's
    // fiducial snapshot, not the earlier mark's.
    out.SetFiducial(m_currentPoint.GetFiducial());
}

CString GLocator::PointText(const CGpsMark& point)
{
    return CString(triple(point.GetPosition()));
}

std::wstring GLocator::ToString() const
{
    std::wstring text = L"Version[" + m_version + L"], name[" + m_landmarkName.str() + L"]\n";
    text += L"(" + PointText(m_currentPoint).str() + L", landmark" + triple(m_landmarkOrientation) + L")\n";
    text += m_currentPoint.GetFiducial().ToString().str() + L"\n";
    return text;
}
