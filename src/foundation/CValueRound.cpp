#include "foundation/CValueRound.h"

#include <climits>
#include <cmath>

namespace kvz {

namespace {

int saturatedInt(double whole)
{
    if (std::isnan(whole))
        return 0;
    if (whole >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(whole);
}

}  // namespace

int roundHalfAwayFromZero(double value)
{
    // std::round rounds halves away from zero without the x + 0.5 error
    // that turns 0.49999999999999994 into 1.
    return saturatedInt(std::round(value));
}

int truncateTowardZero(double value)
{
    return saturatedInt(std::trunc(value));
}

}  // namespace kvz
