#pragma once

#include "Measurements/CMeasurement.h"

// "A-Red" of the area reduction tools: how much smaller the smaller of the
// published areas "AR1" and "AR2" is than the larger, in percent, as a
// formula over both so the order of the contours does not matter. Appended
// only when both areas are non-zero.
void PublishAreaReduction(const CMeasurement& tool, CMeasurement::Results& results, const CValue& area1,
                          const CValue& area2);
