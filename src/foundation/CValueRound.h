#pragma once

namespace kvz {

// Nearest integer, halves away from zero. Values beyond the int range
// saturate and NaN gives 0, so a wild measurement never turns into undefined
// behaviour in the conversion.
int roundHalfAwayFromZero(double value);

// The value cut toward zero, saturating like roundHalfAwayFromZero.
int truncateTowardZero(double value);

}  // namespace kvz
