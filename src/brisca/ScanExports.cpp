/*
 * C entry points that pass plain integers on to the scan converter and the speckle filter, both
 * kept in BriscaState. briscaInitSC must succeed before briscaScanConvert can, because it builds
 * the converter and stores the two frame sizes used for each frame. briscaEnhance does not depend
 * on them: it makes its filter on first use and keeps it for later images.
 */
#include "brisca/BriscaState.h"
#include "brisca/brisca.h"

#include "adaptfilt/ASRFilter.h"
#include "imgchain/ScanConverter.h"
#include "imgchain/SpeckleSettings.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/KvzProbe.h"

#include <exception>

namespace brisca_scan {

// The settings 6 to 22 the SDK fixes for every research program.
constexpr int kFixedSettings[17] = {0, 0, 0, 0, 0, 1, 0, 0, 50, 46, 0, 20, 30, 5, 2, 10, 10};

// Probe type numbers of the probe record.
constexpr int kConvexType = 0;
constexpr int kLinearType = 2;

} // namespace brisca_scan

int briscaInitSC(int width, int height, int samplesPerLine, int secondSize, int rectTop, int rectBottom,
                 int rectLeft, int rectRight, int samplingFreq, int lineDensity, int deviationAngle,
                 int extensionAngle, int originX, int originY, int micronsX, int micronsY, int numElements,
                 int pitch, int radius, int maxSteerAngle, int transmitOffset, int soundVelocity)
{
    BriscaState& state = BriscaState::Get();
    // Dropped first, so that after a failed call briscaScanConvert returns 0 instead of using the
    // earlier geometry.
    state.converter.reset();
    try {
        state.converter = std::make_unique<ScanConverter>();
        KvzProbe probe;
        probe.m_id = 0;
        // The radius alone chooses the probe type, so a linear probe must come with radius 0.
        probe.m_type = radius != 0 ? brisca_scan::kConvexType : brisca_scan::kLinearType;
        probe.m_numberOfElements = numElements;
        probe.m_pitch = pitch;
        probe.m_radius = radius;
        probe.m_maxSteerAngle = maxSteerAngle;
        probe.m_transmitOffset = transmitOffset;

        prmsScanConvert prms;
        prms.m_microns = UPoint(micronsX, micronsY);
        prms.m_origin = UPoint(originX, originY);
        prms.m_samplingFreq = samplingFreq;
        prms.m_lineDensity = lineDensity;
        prms.m_deviationAngle = deviationAngle;
        prms.m_extensionAngle = extensionAngle;
        prms.m_soundVelocity = soundVelocity;
        // The order changes here: the parameters arrive as top, bottom, left, right, but the
        // rectangle takes left, top, right, bottom.
        prms.m_imageRect = URect(rectLeft, rectTop, rectRight, rectBottom);
        state.converter->CalcTables(&probe, prms, width, height);
    } catch (const std::exception&) {
        // No memory for the tables: no converter, as before the first call.
        state.converter.reset();
        return 0;
    }
    // Stored only after the tables were built, so the sizes in use belong to the converter beside
    // them.
    state.samplesPerLine = samplesPerLine;
    state.secondSize = secondSize;
    return 1;
}

int briscaScanConvert(const unsigned char* frame, unsigned char* image)
{
    const BriscaState& state = BriscaState::Get();
    if (!state.converter)
        return 0;
    return state.converter->ScanConvertBW(frame, image, state.samplesPerLine, state.secondSize,
                                          ScanConverter::SharpnessOff, ScanConverter::InterpCubicLines)
               ? 1
               : 0;
}

int briscaEnhance(const unsigned char* source, unsigned char* destination, int width, int height, int setting1,
                  int setting2, int setting3, int setting4, int setting5)
{
    BriscaState& state = BriscaState::Get();
    // The filter's exception must not reach a C caller: a filter that cannot
    // have its work memory, now or for this image, filters nothing.
    try {
        if (!state.filter) {
            state.filter = std::make_unique<ASRFilter>();
            // A static call, so it acts on the class and not on this one filter; it is repeated
            // when a filter is made anew after briscaDestroy.
            ASRFilter::setEnabled(true);
        }
    } catch (const std::exception&) {
        return 0;
    }
    kvz::speckle::Settings settings{setting1, setting2, setting3, setting4, setting5};
    // Entries 0 to 4 are the caller's and 5 to 21 the fixed ones: the 50 at index 8 of the table
    // lands in entry 13, which is setting 14. The 17 must match the table's length.
    for (std::size_t i = 0; i < 17; ++i)
        settings[5 + i] = brisca_scan::kFixedSettings[i];
    return kvz::speckle::Apply(*state.filter, settings, source, destination, width, height) ? 1 : 0;
}
