#include "sysutil/UCurve.h"

#include "platform/WideFormat.h"
#include "sysutil/UTextForm.h"

#include <cstdint>

namespace {

// percent of whole, truncated toward zero; the product is taken wide so that
// no level or width can overflow it.
int percentOf(std::int32_t percent, int whole)
{
    return static_cast<int>(static_cast<std::int64_t>(percent) * whole / 100);
}

}  // namespace

UCurve::UCurve() : startLevel(0), kneeLevel(0), endLevel(0), kneePosition(0) {}

UCurve::UCurve(int startLevel_, int kneeLevel_, int endLevel_, int kneePosition_)
    : startLevel(startLevel_), kneeLevel(kneeLevel_), endLevel(endLevel_), kneePosition(kneePosition_)
{
}

UCurve::UCurve(const UCurve& other) = default;

UCurve::UCurve(const std::wstring& text) : UCurve()
{
    const auto members = UTextForm::readMembers(text, L"[C]", 4);
    if (members.empty())
        return;
    startLevel = members[0];
    kneeLevel = members[1];
    endLevel = members[2];
    kneePosition = members[3];
}

UCurve& UCurve::operator=(const UCurve& other) = default;

bool UCurve::operator==(const UCurve& other) const
{
    return startLevel == other.startLevel && kneeLevel == other.kneeLevel && endLevel == other.endLevel &&
           kneePosition == other.kneePosition;
}

bool UCurve::operator!=(const UCurve& other) const { return !(*this == other); }

double UCurve::GetHeightNoAvg(int width, int height, double x) const
{
    const int kneeX = percentOf(kneePosition, width);
    const int startY = percentOf(startLevel, height);
    const int kneeY = percentOf(kneeLevel, height);
    const int endY = percentOf(endLevel, height);
    if (x <= kneeX) {
        if (kneeX == 0)
            return kneeY;
        return startY + static_cast<double>(kneeY - startY) * x / kneeX;
    }
    if (kneeX == width)
        return kneeY;
    return kneeY + static_cast<double>(endY - kneeY) * (x - kneeX) / (width - kneeX);
}

double UCurve::GetHeightAtX(int width, int height, int x) const
{
    const double step = width * 0.03125;
    double sum = GetHeightNoAvg(width, height, x);
    for (int k = 1; k <= 5; ++k) {
        sum += GetHeightNoAvg(width, height, x - k * step);
        sum += GetHeightNoAvg(width, height, x + k * step);
    }
    return sum / 11.0;
}

std::wstring UCurve::ToString() const
{
    return platform::wformat(L"[C] %d, %d, %d, %d", startLevel, kneeLevel, endLevel, kneePosition);
}
