#pragma once

#include "lumbo/ParamTable.h"

class prmsRFIQ;

namespace lumbo {

class CDisplay;
class DepthScale;

// The RF/IQ fields that the B, compound and M displays fill alike.
class RfIqFields {
public:
    RfIqFields() = delete;

    // General gain and the digital time-gain settings.
    static IntParamTable<prmsRFIQ> GainTable();
    // The demodulation, compression and speed settings of the B and
    // compound displays.
    static IntParamTable<prmsRFIQ> SharedBTable();
    // The gain curve chosen by the operator.
    static void ReadUserGain(const CDisplay& display, prmsRFIQ& record);
    // Sample counts, the depth-dependent frequency and blend points (depths
    // in millimetres below the image top) and the IQ filter taps of the
    // B-type displays; bottomDepthName names the depth of the bottom
    // frequency.
    static void ReadDepths(const CDisplay& display, prmsRFIQ& record, const DepthScale& scale, int top,
                           const char* bottomDepthName);
};

} // namespace lumbo
