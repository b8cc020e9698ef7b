#pragma once

#include "imgchain/ColorProcessor.h"
#include "imgchain/prmsColorThresholds.h"

class ColorMap;
class VariableReader;

// The map ids of the colour Doppler modes, as the colour displays read them.
struct DopplerMapIds {
    bool directionalPower = false;
    bool velocityVariance = false;
    int velocity = 0;
    int power = 0;
    int tissue = 0;
    int flow = 0;
};

// The colour map of a Doppler mode from the image chain's collections; null
// when the collection has no map of that id.
const ColorMap* ChooseDopplerMap(dopplerMode mode, const DopplerMapIds& ids);

// The colour thresholds as the colour displays read them, the offsets of
// the R0 limits added.
prmsColorThresholds ReadColourThresholds(const VariableReader& variables);
