/*
 * Copies settings, looked up by name, into the plain fields of an RF to IQ record and a grey map
 * record. Each integer setting carries a fallback, and offsets are added here, so the records hold
 * final values.
 */
#include "Display/BChainSettings.h"

#include "imgchain/GammaMap.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsRFIQ.h"
#include "sysutil/sysutil.h"

#include <vector>

void ReadBGains(const VariableReader& variables, prmsRFIQ& rfiq, int top, int fs, int c)
{
    const auto readInt = [&variables](const char* id, int fallback = 0) {
        return variables.GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    variables.GetGainVariable("B User TGC", rfiq.m_userTgc);
    rfiq.m_generalGain = readInt("B General gain") + readInt("B General gain offset");
    rfiq.m_tgcDigitalGainMin = readInt("TGC Digital Gain Min Amp in dB", 30);
    rfiq.m_tgcDigitalGainRange =
        readInt("TGC Digital Gain Range in dB", 60) + readInt("TGC Digital Gain Range offset in dB");
    rfiq.m_userTgcSensitivity = readInt("User TGC Sensitivity", 100);
    rfiq.m_rfDecimation = readInt("B RF Decimation");
    std::vector<int> curve;
    variables.GetArrayVariable("Auto Gain Curve (Percent)", curve);
    rfiq.m_autoGainCurve.assign(curve.begin(), curve.end());

    // The depth setting is scaled by 1000 to microns, then turned into a sample count from the
    // probe face; subtracting top makes it relative to the image.
    const int rampEnd = sysutil::MicronsToUSSamples(readInt("Gain Ramp Depth") * 1000, fs, c);
    const int rampStart = readInt("Gain Ramp Start", 100);
    rfiq.m_gainRampDepth = rampEnd - top;
    // Linear between rampStart at sample 0 and 100 at rampEnd: with 40, 1000 and top 250 it gives
    // 40 + 60 * 250 / 1000 = 55. A rampEnd of zero skips the division and yields 100.
    rfiq.m_gainRampStart = rampEnd > 0 ? rampStart + (100 - rampStart) * top / rampEnd : 100;
}

void ReadBMap(const VariableReader& variables, prmsMapB& map)
{
    const auto readInt = [&variables](const char* id, int fallback) {
        return variables.GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    map.m_brightness = readInt("Brightness", GammaMap::DefaultBrightness);
    map.m_contrast = readInt("Contrast", GammaMap::DefaultContrast);
    map.m_gamma = readInt("Gamma", GammaMap::DefaultGamma);
    map.m_mapCenter = readInt("Map Center", GammaMap::DefaultCenter);
    map.m_invert = readInt("Invert Map", 0);
}
