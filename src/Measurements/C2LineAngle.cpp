/*
 * Measures the angle between two lines set by four calipers. Draw and CalcValue both read the
 * calipers as the pairs 0-1 and 2-3. Reaching out to the crossing changes only the drawing, since
 * the angle is taken from the calipers themselves.
 */
#include "Measurements/C2LineAngle.h"

#include "Measurements/ImageToolDisplays.h"
#include "commonui/CImgGeometry.h"

#include <cstdlib>

namespace {

// Compares along the axis in which the line runs further.
bool Below(const UPoint& a, const UPoint& b, bool alongY)
{
    return alongY ? a.y < b.y : a.x < b.x;
}

// The line from a to b drawn from its low to its high end, reaching out to
// the crossing point when that lies beyond the calipers.
void Extend(UPoint a, UPoint b, const UPoint& crossing, UPoint& from, UPoint& to)
{
    // A vertical line has the same x at both ends, so only y can order them; a tie goes to x. For
    // a line from x 10 to 40, a crossing at 60 stretches it to 10 to 60, while one at 25 changes
    // nothing.
    const bool alongY = std::abs(a.x - b.x) < std::abs(a.y - b.y);
    from = Below(b, a, alongY) ? b : a;
    to = Below(b, a, alongY) ? a : b;
    if (Below(crossing, from, alongY))
        from = crossing;
    if (!Below(crossing, to, alongY))
        to = crossing;
}

} // namespace

C2LineAngle::C2LineAngle() : CAngleMeasurement(4) {}

void C2LineAngle::Draw(CDC* dc, bool mask)
{
    const unsigned int count = GetCaliperCount();
    if (count < 4) {
        // Only a full pair has a line: three calipers draw just 0-1.
        for (unsigned int i = 1; i < count; i += 2)
            DrawLine(dc, GetCaliperPt(i - 1), GetCaliperPt(i), mask, 0, false, false);
    } else {
        const UPoint a = GetCaliperPt(0), b = GetCaliperPt(1), c = GetCaliperPt(2), d = GetCaliperPt(3);
        UPoint crossing;
        // Without a crossing, as with parallel lines, there is nothing to reach out to.
        if (!CImgGeometry::GetIntersectPt(ULine(a, b), ULine(c, d), crossing)) {
            DrawLine(dc, a, b, mask, 0, false, false);
            DrawLine(dc, c, d, mask, 0, false, false);
        } else {
            UPoint from, to;
            Extend(a, b, crossing, from, to);
            DrawLine(dc, from, to, mask, 0, false, false);
            Extend(c, d, crossing, from, to);
            DrawLine(dc, from, to, mask, 0, false, false);
        }
    }
    CMeasurement::Draw(dc, mask);
}

void C2LineAngle::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"THE", CValue::UNIT_DEG, true);
}

void C2LineAngle::GetDisplays(std::set<EDisplayType>& displays) const
{
    InsertImageToolDisplays(displays);
}

bool C2LineAngle::IsComplete() const
{
    return GetCaliperCount() >= 4;
}

void C2LineAngle::CalcValue()
{
    if (GetCaliperCount() < 4) {
        DeleteMeasurement(L"THE");
        return;
    }
    // Swapping the ends of one line turns 60 degrees into 120; Fold brings both to 60.
    SetMeasurement(L"THE", Fold(CalcAngle(GetCaliperPt(0), GetCaliperPt(1), GetCaliperPt(2), GetCaliperPt(3))));
}

const char* C2LineAngle::GetToolStringID() const
{
    return "mmt.name.2lineangle";
}
