/*
 * Runs a registration on three landmarks and derives from them the rotation between an earlier
 * study and the current one. Next collects the points while m_step goes from 1 to 3, and Finish
 * sets it to 4 and makes the first point the origin in the inherited m_currentPoint.
 * SetPriorRegistrationInfo needs the three current points, so it takes effect only after Finish;
 * the inherited TransformLocation then applies the rotation. m_points holds the marked points, or
 * just names after LoadScheme.
 */
#include "gps/Locator3P.h"

#include "commonui/LocalizedText.h"
#include "gps/FiducialFactory.h"
#include "platform/WideFormat.h"
#include "sysutil/MathUtil.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <memory>

namespace {

void warnPointCount(size_t count)
{
    kvzLogger::kvzLogHelper(__FILE__, "GLocator3P", __LINE__, kvzLogger::LOG_WARN, 0)(
        L"The number of named organ points %d is unexpected", static_cast<int>(count));
}

// The order matters: PointName and ApplyLoadedScheme both map the first point to P1, so reading
// and writing use the same profile values.
const wchar_t* const kPointIds[] = {L"P1", L"P2", L"P3"};

} // namespace

GLocator3P::GLocator3P()
{
    m_scheme = Scheme3P;
}

GLocator3P::GLocator3P(const GLocator3P& other) : GLocator()
{
    *this = other;
}

GLocator3P& GLocator3P::operator=(const GLocator3P& other)
{
    if (this != &other) {
        CopyCommon(other);
        m_step = other.m_step;
        m_points = other.m_points;
    }
    return *this;
}

GLocator3P::~GLocator3P() = default;

CString GLocator3P::PointName(int n)
{
    return OrganValue(L"Scheme3P", kPointIds[n - 1]);
}

bool GLocator3P::HasAllPoints() const
{
    return m_points.size() == kPoints;
}

void GLocator3P::Start()
{
    m_step = 1;
    m_points.clear();
}

void GLocator3P::Next(const CGpsMark& mark)
{
    if (m_step < 1 || m_step > 3)
        return;
    CGpsMark point(mark);
    point.SetName(PointName(m_step));
    m_points.push_back(point);
    if (m_step < 3)
        ++m_step;
    else
        Finish();
}

void GLocator3P::Finish()
{
    // Called too early, this changes nothing. Step 4 therefore implies three points, which
    // GetGuide and SetPriorRegistrationInfo rely on when they index m_points.
    if (m_points.size() < kPoints)
        return;
    m_step = 4;
    m_currentPoint.SetPosition(m_points[0].GetPosition());
    m_currentPoint.SetFiducial(m_points[0].GetFiducial());
}

bool GLocator3P::IsStarted() const
{
    return m_step > 0;
}

bool GLocator3P::IsDone() const
{
    return m_step == 4;
}

CString GLocator3P::GetGuide() const
{
    switch (m_step) {
    case 0:
        return GetStr("organreg.msg.scheme3p.unknown");
    case 1:
        return GetStr("organreg.msg.scheme3p.p1", PointName(1));
    case 2:
        return GetStr("organreg.msg.scheme3p.p2", PointName(2));
    case 3:
        return GetStr("organreg.msg.scheme3p.p3", PointName(3));
    case 4:
        return GetStr("organreg.msg.done", GetStr("organreg.msg.scheme.singleline3p", L"Scheme3P",
                                                  m_points[0].GetName(), m_points[1].GetName(), m_points[2].GetName()));
    default:
        return CString();
    }
}

void GLocator3P::ResetPrivate()
{
    m_step = 0;
    m_points.clear();
}

unsigned GLocator3P::CountOrganPoints() const
{
    // Counts points as they are marked, so it grows from 0 to 3 during a run; the one-point scheme
    // reports 0 until it is done.
    return static_cast<unsigned>(m_points.size());
}

unsigned GLocator3P::GetOrganPoints(std::vector<CGpsMark>& points) const
{
    points = m_points;
    return static_cast<unsigned>(points.size());
}

bool GLocator3P::StoreRegistrationData(CEntity& organ)
{
    // False makes StoreOrgan leave before it saves, so a partial registration is not written.
    if (!organ.IsValid() || !HasAllPoints())
        return false;
    const CEntity registration = PrepareRegistration(organ, L"Scheme3P");
    if (registration.IsValid())
        for (size_t i = 0; i < kPoints; ++i)
            WritePoint(registration, static_cast<int>(i), m_points[i].GetName(), m_points[i], nullptr);
    return true;
}

void GLocator3P::LoadScheme(const CEntity& registration)
{
    if (!registration.IsValid())
        return;
    // Marked points are replaced by marks that get just a name, and m_step is not changed.
    // HasAllPoints holds afterwards, which LoadedSchemeToString and ApplyLoadedScheme need.
    m_points.clear();
    for (size_t i = 0; i < kPoints; ++i) {
        const CEntity point = registration.Query(L"./Point[@index = %d]", static_cast<int>(i));
        CGpsMark mark(-1);
        mark.SetName(CString(point.GetAttribute(L"name")));
        m_points.push_back(mark);
    }
}

CString GLocator3P::LoadedSchemeToString() const
{
    if (!HasAllPoints()) {
        warnPointCount(m_points.size());
        return CString();
    }
    return GetStr("organreg.msg.scheme.3p", L"Scheme3P", m_points[0].GetName(), m_points[1].GetName(),
                  m_points[2].GetName());
}

CString GLocator3P::ActiveSchemeToString() const
{
    // With no scheme configured, the default makes three points the active scheme. The text below
    // must be built like that of LoadedSchemeToString, since IsEqualToActiveScheme compares the
    // two strings.
    if (!(ActiveScheme(L"Scheme3P") == L"Scheme3P"))
        return CString();
    return GetStr("organreg.msg.scheme.3p", L"Scheme3P", PointName(1), PointName(2), PointName(3));
}

void GLocator3P::ApplyLoadedScheme() const
{
    if (!HasAllPoints()) {
        warnPointCount(m_points.size());
        return;
    }
    sysutil::WriteProfileStringW(kSection, L"OrganReg_Scheme", L"Scheme3P");
    for (size_t i = 0; i < kPoints; ++i)
        WriteOrganValue(L"Scheme3P", kPointIds[i], m_points[i].GetName());
}

void GLocator3P::SetPriorRegistrationInfo(const CEntity& organ)
{
    const CEntity registration = PriorRegistration(organ);
    if (!registration.IsValid())
        return;
    CGpsMark prior[kPoints];
    for (size_t i = 0; i < kPoints; ++i)
        prior[i] = ReadPoint(registration.Query(L"./Point[@index = %d]", static_cast<int>(i)));
    // Set before the handlers are tested: if there is none for the current points, the identity
    // rotation from PriorRegistration stays and marks can still be moved by translation.
    m_priorPoint = prior[0];

    const std::unique_ptr<IFiducial> before = FiducialFactory::CreateFiducial(prior[0].GetFiducial().m_size);
    const std::unique_ptr<IFiducial> now = FiducialFactory::CreateFiducial(m_points[0].GetFiducial().m_size);
    if (!before || !now)
        return;
    // Edges from the first landmark, each freed of the patient's motion
    // between the marks.
    const XVector3by1 u1 = before->AlignFiducial(prior[1], prior[0]) - prior[0].GetPosition();
    const XVector3by1 u2 = before->AlignFiducial(prior[2], prior[0]) - prior[0].GetPosition();
    const XVector3by1 w1 = now->AlignFiducial(m_points[1], m_points[0]) - m_points[0].GetPosition();
    const XVector3by1 w2 = now->AlignFiducial(m_points[2], m_points[0]) - m_points[0].GetPosition();
    // The arguments pair each earlier edge with its current one. Earlier edges (10, 0, 0) and (0,
    // 10, 0) with current edges (0, 10, 0) and (-10, 0, 0) mean a quarter turn about z. The edges
    // start at the first landmark, so its shift does not enter here; TransformLocation adds it.
    m_rotation = MathUtil::getRotationMatrix(u1, w1, u2, w2);
}

std::wstring GLocator3P::ToString() const
{
    std::wstring text = L"Version[" + m_version + L"]\n";
    for (size_t i = 0; i < m_points.size(); ++i)
        text += platform::wformat(L"Point %d [", static_cast<int>(i)) + m_points[i].GetName().str() + L"](" +
                PointText(m_points[i]).str() + L"] " + m_points[i].GetFiducial().ToString().str() + L"\n";
    return text;
}
