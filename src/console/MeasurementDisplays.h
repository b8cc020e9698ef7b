#pragma once

#include "imgchain/EDisplayType.h"

#include <set>

struct _orvenaParams;

// The displays measuring starts on: "Live 3D" alone in the 4D imaging mode,
// otherwise the displays the zones offer; none without a zone collection.
std::set<EDisplayType> MeasurementDisplaySet(const _orvenaParams& params);
