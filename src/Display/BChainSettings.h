#pragma once

#include "variables/VariableReader.h"

class prmsMapB;
class prmsRFIQ;

// The gains of the RF to IQ stage as the B and compound displays read them:
// the user TGC curve, the general gain with its offset, the digital TGC
// range, the RF decimation, the auto gain curve, and the gain ramp measured
// from the image's top sample at sampling frequency fs and sound velocity c.
void ReadBGains(const VariableReader& variables, prmsRFIQ& rfiq, int top, int fs, int c);

// The grey map's brightness, contrast, gamma, centre and inversion.
void ReadBMap(const VariableReader& variables, prmsMapB& map);

// The filter settings the B, compound and elastography displays share, into
// either kind of filter record.
template <typename Filter>
void ReadBFilter(const VariableReader& variables, Filter& filter)
{
    const auto readInt = [&variables](const char* id, int fallback = 0) {
        return variables.GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    filter.m_persistence = readInt("B Persistence");
    filter.m_accumulator = readInt("Accumulator", 1);
    filter.m_filterType = readInt("Filter Type");
    filter.m_sharpenSC = readInt("B Sharpen SC");
    filter.m_bilinearSC = readInt("B Bilinear SC");
    filter.m_clarityFilterIndex = readInt("B Clarity Filter Index");
    filter.m_clarityGopType = readInt("B Clarity Filter GOP Type");
}
