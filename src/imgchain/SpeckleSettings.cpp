/*
 * Maps a filter record onto the 22 positional settings of the speckle filter and passes them on,
 * with array position as the only link between a value and its meaning.
 */
#include "imgchain/SpeckleSettings.h"

#include "adaptfilt/ASRFilter.h"
#include "imgchain/prmsFilterBxIq.h"

#include <exception>

kvz::speckle::Settings kvz::speckle::FromFilterB(const prmsFilterB& f)
{
    // Entry k becomes the argument k places after the height in Apply, so a value inserted or
    // dropped here shifts the ones behind it. Entries 5 to 9 are fixed at 0.
    return {f.m_asrLineStrength, f.m_asrSmoothLevel,  f.m_asrWeight,         f.m_asrContrast,   f.m_asrLpCut,
            0,                   0,                   0,                     0,                 0,
            f.m_newAsrFlag,      f.m_newAsrWeight,    f.m_newAsrFullNorm,    f.m_newAsrTensorSigma,
            f.m_newAsrSigmaMP,   f.m_newAsrSigmaMM,   f.m_newAsrLpcCutOff,   f.m_newAsrLpfCutOff,
            f.m_newAsrTensorSize, f.m_newAsrIndex,    f.m_newAsrDecY,        f.m_newAsrDecX};
}

kvz::speckle::Settings kvz::speckle::ForNeedle(const prmsFilterBxIq& f)
{
    return {f.m_asrLineStrengthN[4], f.m_asrSmoothLevelN[4], f.m_asrWeightN[4], 18, 1, 0, 0, 0, 0, 0, 1, 0, 0, 50, 70,
            0, 20, 30, 3, 3, 10, 2 * f.m_newAsrDecX};
}

bool kvz::speckle::Apply(ASRFilter& filter, const Settings& s, const std::uint8_t* input, std::uint8_t* output,
                         int width, int height)
{
    try {
        filter.applyFilter(input, output, width, height, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9],
                           s[10], s[11], s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21]);
    } catch (const std::exception&) {
        // Only exceptions derived from std::exception become a false result; others still reach
        // the caller.
        return false;
    }
    return true;
}
