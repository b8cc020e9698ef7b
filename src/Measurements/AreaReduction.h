#pragma once

#include "Measurements/CMeasurement.h"

// "A-Red" of the area reduction tools: how much smaller the smaller of the
// published areas "AR1" and "AR2" is than the larger, in percent, as a
// formula over both so the order of the contours does not matter. Appended
// only when both areas are non-zero. The formula names the two areas as the
// package's items do (`item1`, `item2`: the tool's "AR1" and "AR2").
void PublishAreaReduction(const CMeasurement& tool, CMeasurement::Results& results, const CValue& area1,
                          const CValue& area2, const CToolItem& item1, const CToolItem& item2);

// A "move" element of a tool's action list, to the point.
void AppendMoveAction(kvzXMLNode& parent, const UPoint& point);
