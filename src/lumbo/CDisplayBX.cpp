/*
 * Compounds frames taken at several steering angles into one B picture. ProcessNext works through
 * the frames waiting in the ring, and Process copies each one under the ring's lock and hands the
 * copy, with its angle word, to the compound processor. Settings, layout and image reads go
 * through that processor under m_mutex. Where both locks are held, m_mutex is taken first and the
 * ring's second, so ProcessNext lets go of the ring before it calls Process.
 */
#include "lumbo/CDisplayBX.h"

#include "imgchain/ChromaMap.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsRFIQ.h"
#include "lumbo/DepthScale.h"
#include "lumbo/ImageGeometry.h"
#include "lumbo/RfIqFields.h"
#include "sysutil/CineBlock.h"
#include "foundation/CriticalSectionLock.h"
#include "sysutil/kvzMutexHandleLock.h"

#include <cstring>
#include <vector>

namespace lumbo {

namespace {

using Fx = prmsFilterBxIq;
// The frame gains are numbered from 1 in the settings but from 0 in the array, while the ASR rows
// count from 0 in both. The two "x Line Density" rows also stand in the scan table, as each record
// holds its own copy; keep their defaults equal.
constexpr IntParam<Fx> kDisplayBXFilterParams[] = {
    {"Frame Gain 1", 0, LUMBO_FIELD(Fx, m_frameGain[0])},
    {"Frame Gain 2", 0, LUMBO_FIELD(Fx, m_frameGain[1])},
    {"Frame Gain 3", 0, LUMBO_FIELD(Fx, m_frameGain[2])},
    {"Frame Gain 4", 0, LUMBO_FIELD(Fx, m_frameGain[3])},
    {"Frame Gain 5", 0, LUMBO_FIELD(Fx, m_frameGain[4])},
    {"Flag Needle", 0, LUMBO_FIELD(Fx, m_flagNeedle)},
    {"Needle Gamma Thres", 0, LUMBO_FIELD(Fx, m_needleGammaThres)},
    {"B Persistence", 0, LUMBO_FIELD(Fx, m_persistence)},
    {"B Sharpen SC", 0, LUMBO_FIELD(Fx, m_sharpenSC)},
    {"B Bilinear SC", 0, LUMBO_FIELD(Fx, m_bilinearSC)},
    {"Accumulator", 1, LUMBO_FIELD(Fx, m_accumulator)},
    {"Filter Type", 0, LUMBO_FIELD(Fx, m_filterType)},
    {"B Clarity Filter Index", 0, LUMBO_FIELD(Fx, m_clarityFilterIndex)},
    {"B Clarity Filter GOP Type", 0, LUMBO_FIELD(Fx, m_clarityGopType)},
    {"AsrLinestrength 0", 0, LUMBO_FIELD(Fx, m_asrLineStrengthN[0])},
    {"AsrSmoothLevel 0", 0, LUMBO_FIELD(Fx, m_asrSmoothLevelN[0])},
    {"AsrWeight 0", 0, LUMBO_FIELD(Fx, m_asrWeightN[0])},
    {"AsrLinestrength 1", 0, LUMBO_FIELD(Fx, m_asrLineStrengthN[1])},
    {"AsrSmoothLevel 1", 0, LUMBO_FIELD(Fx, m_asrSmoothLevelN[1])},
    {"AsrWeight 1", 0, LUMBO_FIELD(Fx, m_asrWeightN[1])},
    {"AsrLinestrength 2", 0, LUMBO_FIELD(Fx, m_asrLineStrengthN[2])},
    {"AsrSmoothLevel 2", 0, LUMBO_FIELD(Fx, m_asrSmoothLevelN[2])},
    {"AsrWeight 2", 0, LUMBO_FIELD(Fx, m_asrWeightN[2])},
    {"AsrLinestrength 3", 0, LUMBO_FIELD(Fx, m_asrLineStrengthN[3])},
    {"AsrSmoothLevel 3", 0, LUMBO_FIELD(Fx, m_asrSmoothLevelN[3])},
    {"AsrWeight 3", 0, LUMBO_FIELD(Fx, m_asrWeightN[3])},
    {"AsrLinestrength 4", 0, LUMBO_FIELD(Fx, m_asrLineStrengthN[4])},
    {"AsrSmoothLevel 4", 0, LUMBO_FIELD(Fx, m_asrSmoothLevelN[4])},
    {"AsrWeight 4", 0, LUMBO_FIELD(Fx, m_asrWeightN[4])},
    {"CVSettingIndexBX", 0, LUMBO_FIELD(Fx, m_cvSettingIndex)},
    {"CVSettingGOPIndexBX", 0, LUMBO_FIELD(Fx, m_cvSettingGopIndex)},
    {"BX Compound Method", 0, LUMBO_FIELD(Fx, m_compoundMethod)},
    {"BX Compound Axial Search Distance", 0, LUMBO_FIELD(Fx, m_axialSearch)},
    {"BX Compound Lateral Search Distance", 0, LUMBO_FIELD(Fx, m_lateralSearch)},
    {"x Line Density 1", 0, LUMBO_FIELD(Fx, m_xLineDensity1)},
    {"x Line Density 2", 0, LUMBO_FIELD(Fx, m_xLineDensity2)},
};

using Sx = prmsScanConvertBxIq;
// "BXIQ Num Angles" also serves as the persistence length. The angle settings count from 1, the
// arrays from 0.
constexpr IntParam<Sx> kDisplayBXScanParams[] = {
    {"B Extension Angle", 0, LUMBO_FIELD(Sx, m_extensionAngle)},
    {"B Sampling Freq", 5000000, LUMBO_FIELD(Sx, m_samplingFreq)},
    {"B Deviation Angle", 0, LUMBO_FIELD(Sx, m_deviationAngle)},
    {"Sound Velocity", 1540, LUMBO_FIELD(Sx, m_soundVelocity)},
    {"B Downsample SC", 0, LUMBO_FIELD(Sx, m_downsample)},
    {"B Lateral Filter SC", 0, LUMBO_FIELD(Sx, m_lateralFilter)},
    {"BXIQ Num Angles", 5, LUMBO_FIELD(Sx, m_numAngles)},
    {"BXIQ Num Side Frames", 0, LUMBO_FIELD(Sx, m_numSideFrames)},
    {"BXIQ Angle 1", 5000, LUMBO_FIELD(Sx, m_angles[0])},
    {"BXIQ Angle 2", 5000, LUMBO_FIELD(Sx, m_angles[1])},
    {"BXIQ Angle 3", 5000, LUMBO_FIELD(Sx, m_angles[2])},
    {"BXIQ Angle 4", 5000, LUMBO_FIELD(Sx, m_angles[3])},
    {"BXIQ Angle New 1", 5000, LUMBO_FIELD(Sx, m_newAngles[0])},
    {"BXIQ Angle New 2", 5000, LUMBO_FIELD(Sx, m_newAngles[1])},
    {"BXIQ Angle New 3", 5000, LUMBO_FIELD(Sx, m_newAngles[2])},
    {"RF Interpolation Factor", 0, LUMBO_FIELD(Sx, m_rfInterpolation)},
    {"x Line Density 1", 0, LUMBO_FIELD(Sx, m_xLineDensity1)},
    {"x Line Density 2", 0, LUMBO_FIELD(Sx, m_xLineDensity2)},
    {"Brilvo Steer Side", 0, LUMBO_FIELD(Sx, m_steerSide)},
};

// Beside the rows the B display shares.
using Rf = prmsRFIQ;
// "DynRange 1" and "New Reject Level" have no row because UpdateParams adds an offset to each. The
// default blend length is 0 here but 1 in the B display, so the two tables cannot simply be
// merged.
constexpr IntParam<Rf> kDisplayBXRfIqParams[] = {
    {"B Focus Blend Length", 0, LUMBO_FIELD(Rf, m_focusBlendLength)},
    {"Top Frequency Ctr", 0, LUMBO_FIELD(Rf, m_topFrequency)},
    {"Bottom Frequency Ctr", 0, LUMBO_FIELD(Rf, m_bottomFrequency)},
    {"xWindowFactor", 0, LUMBO_FIELD(Rf, m_xWindowFactor)},
    {"xTopFreq", 0, LUMBO_FIELD(Rf, m_xTopFreq)},
    {"xBottomFreq", 0, LUMBO_FIELD(Rf, m_xBottomFreq)},
    {"x DynRange 2 Level", 0, LUMBO_FIELD(Rf, m_xLogComp.m_dynRange2)},
    {"x DynRange 1 Level", 0, LUMBO_FIELD(Rf, m_xLogComp.m_dynRange1)},
    {"x New Reject Level", 0, LUMBO_FIELD(Rf, m_xLogComp.m_rejectLevel)},
    {"x Digital Gain", 0, LUMBO_FIELD(Rf, m_xDigitalGain)},
    {"x Zero Gain Samples", 0, LUMBO_FIELD(Rf, m_xZeroGainSamples)},
};

} // namespace

IntParamTable<prmsFilterBxIq> CDisplayBX::FilterTable() { return kDisplayBXFilterParams; }
IntParamTable<prmsScanConvertBxIq> CDisplayBX::ScanTable() { return kDisplayBXScanParams; }
IntParamTable<prmsRFIQ> CDisplayBX::RfIqTable() { return kDisplayBXRfIqParams; }

CDisplayBX::CDisplayBX() = default;
CDisplayBX::~CDisplayBX() = default;

bool CDisplayBX::ProcessFrame(const std::uint8_t* frame, int angle)
{
    return m_compoundProcessor.Process(frame, angle, false);
}

// Brings m_frames[0] up to date with the ring if needed and copies its data into m_frameCopy. The
// caller has checked that there is a block. False when the ring's current frame is empty.
bool CDisplayBX::TakeFrameCopy()
{
    CineBlock* block = m_cineBlocks.front();
    CriticalSectionLock lock(block->GetCriticalSection());
    // A display far behind may find its frame written over since it took
    // it (the ring's oldest, and the board wrote on): the frame now at its
    // place, with its own angle word, is the one it compounds.
    const CineBlock::Frame current = block->GetCurrentFrame();
    if (!HasData(current))
        return false;
    // The id is compared as well as the address, because the ring reuses its slots: the same
    // address may by now hold a later frame.
    if (current.data != m_frames[0].data || current.id != m_frames[0].id)
        TakeCurrentFrame(*block);
    const unsigned size = block->GetDataSize();
    // The vector keeps its memory between frames, so frames of one size need no new allocation
    // after the first.
    m_frameCopy.assign(m_frames[0].data, m_frames[0].data + size);
    return true;
}

// Compounds the current frame. Without data it returns at once and no callback is made; once past
// that check the callback comes whether or not the frame could be processed.
bool CDisplayBX::Process()
{
    if (!HasData(m_frames[0]))
        return false;
    kvzMutexHandleLock lock(m_mutex);
    // Compounded from a copy taken under the ring's lock: the collector
    // writes the ring's slots under that lock, and may write this one over
    // as soon as it is let go.
    const std::uint8_t* frame = m_frames[0].data;
    if (!m_cineBlocks.empty() && m_cineBlocks.front())
        frame = TakeFrameCopy() ? m_frameCopy.data() : nullptr;
    // extra is read after TakeFrameCopy, which may have replaced m_frames[0], so the angle belongs
    // to the data that was copied.
    const bool ok = frame && ProcessFrame(frame, m_frames[0].extra);
    if (ok)
        CountLostBeforeTaken();
    CallBack(m_frames[0]);
    return ok;
}

// Processes the waiting frames one after another, since each angle adds to the compound picture.
// The result of Process is not looked at: a frame that fails does not stop the ones behind it.
// False only when there was nothing to fetch.
bool CDisplayBX::ProcessNext()
{
    if (m_cineBlocks.empty() || !m_cineBlocks.front() || !FetchFrames())
        return false;
    CineBlock* block = m_cineBlocks.front();
    // After a stall only the newest sets count: the ones before are stale.
    constexpr int kMostFrames = 16;
    if (m_frameCounts[0] > kMostFrames) {
        CriticalSectionLock lock(block->GetCriticalSection());
        // With 40 frames waiting the ring is asked to step 24, leaving 16. The count drops by what
        // Increment really stepped, so it stays right if that is less.
        m_frameCounts[0] -= block->Increment(m_frameCounts[0] - kMostFrames);
        TakeCurrentFrame(*block);
    }
    while (HasData(m_frames[0])) {
        Process();
        CriticalSectionLock lock(block->GetCriticalSection());
        // The last waiting frame is not stepped past here; that is left to AdvanceFrames after the
        // loop. Three waiting frames mean three calls of Process and two steps.
        if (m_frameCounts[0] <= 1)
            break;
        const int stepped = block->Increment(1);
        // Without a step the same frame would come round again, and the count would never reach
        // the end.
        if (stepped == 0)
            break;
        m_frameCounts[0] -= stepped;
        TakeCurrentFrame(*block);
    }
    AdvanceFrames();
    return true;
}

bool CDisplayBX::SetDimensions(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // Held through the parameter update too: the processing thread must not
    // see the records half rebuilt for the new size.
    kvzMutexHandleLock lock(m_mutex);
    m_width = width;
    m_height = height;
    m_compoundProcessor.SetImageDimensions(width, height);
    CDisplay::SetDimensions(width, height);
    return true;
}

// Takes out the records, fills them from the settings and puts them back, so that fields without a
// setting keep their values.
bool CDisplayBX::UpdateParams()
{
    kvzMutexHandleLock lock(m_mutex);
    m_modeZoom = ImageGeometry::ModeZoom::Read();
    prmsFilterBxIq filter;
    prmsScanConvertBxIq sc;
    prmsMapB map;
    prmsRFIQ rf;
    m_compoundProcessor.GetFilterParamsBxIq(filter);
    m_compoundProcessor.GetScParamsBxIq(sc);
    m_compoundProcessor.GetMapCompressionParams(map);
    m_compoundProcessor.GetRfIqParams(rf);

    ReadIntParams(filter, FilterTable());
    ReadAsrParams(filter);
    filter.m_compoundLevel = ReadStringParam("BX Compound Level", L"Comp Med");

    sc.m_lineDensity = ReadLineDensity();
    ReadIntParams(sc, ScanTable());
    sc.m_origin = ReadPointParam("Origin", UPoint(0, 0));
    sc.m_microns = ReadPointParam("Microns", UPoint(0, 0));
    sc.m_imageRect = ReadRectParam("B Image Rect", URect(0, 0, 0, 0));

    ReadGreyMap(map);
    m_zoom = ReadIntParam("Zoom", 100);
    const bool chromaChanged = ReadChroma("Chroma", m_chroma, m_saturation, m_hue);

    RfIqFields::ReadUserGain(*this, rf);
    ReadIntParams(rf, RfIqFields::SharedBTable());
    ReadIntParams(rf, RfIqTable());
    rf.m_logComp.m_dynRange1 = ReadIntParam("DynRange 1", 0) + ReadIntParam("Dyn Range 1 Offset", 0);
    rf.m_logComp.m_rejectLevel = ReadIntParam("New Reject Level", 0) + ReadIntParam("New Reject Offset", 0);
    // Relative to the main output pivot, which has to be read first: a pivot of 128 and an offset
    // of -10 give 118.
    rf.m_xLogComp.m_outputPivot = rf.m_logComp.m_outputPivot + ReadIntParam("xOutputPivot Offset Level", 0);
    ReadArrayParam("B Focus Boundaries", &rf.m_focusBoundaries);
    ReadArrayParam("Auto Gain Curve (Percent)", &rf.m_autoGainCurve);
    const DepthScale scale(sc, rf.m_rfDecimation);
    RfIqFields::ReadDepths(*this, rf, scale, sc.m_imageRect.top, "Bottom Freq Depth Ctr");
    // Each focus boundary adds the ratio times the blend length to the samples: 2000 samples, 3
    // boundaries, a ratio of 4 and a blend length of 16 make 2000 + 192 = 2192. Stays after
    // ReadDepths, which works on the same record.
    sc.m_totalRfSamples = rf.m_numRfSamples + static_cast<int>(rf.m_focusBoundaries.size()) * scale.Ratio() *
                                                  rf.m_focusBlendLength;

    m_compoundProcessor.SetScParamsBxIq(sc);
    m_compoundProcessor.SetFilterParamsBxIq(filter);
    m_compoundProcessor.SetMapCompressionParams(map);
    m_compoundProcessor.SetRfIqParams(rf);
    if (chromaChanged)
        LoadChromaTable();
    return true;
}

bool CDisplayBX::Recalculate()
{
    kvzMutexHandleLock lock(m_mutex);
    prmsScanConvertBxIq sc = ScanRecord();
    // CalcZoom writes straight into sc, which is a copy. If it returns false the copy is dropped,
    // and CalcAll runs with the record the processor already had.
    if (ImageGeometry::CalcZoom(m_modeZoom, sc, m_probe, m_width, m_height, m_zoom, true, sc.m_microns, sc.m_origin))
        m_compoundProcessor.SetScParamsBxIq(sc);
    m_compoundProcessor.CalcAll();
    return true;
}

bool CDisplayBX::GetImage(std::uint32_t** buffer)
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_compoundProcessor.GetImage())
        return false;
    return m_compoundProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(*buffer), m_chromaTable, nullptr);
}

// Copies one byte per pixel into memory the caller provides; *buffer is not redirected.
bool CDisplayBX::GetGreyImage(std::uint8_t** buffer)
{
    kvzMutexHandleLock lock(m_mutex);
    const std::uint8_t* image = m_compoundProcessor.GetImage();
    if (!image)
        return false;
    std::memcpy(*buffer, image, static_cast<std::size_t>(m_width) * m_height);
    return true;
}

bool CDisplayBX::Initialize(const DisplayInfo& info, const KvzProbe* probe, CAssignedVariableCollection* variables)
{
    CDisplay::Initialize(info, probe, variables);
    m_compoundProcessor.SetProbe(probe);
    // UpdateParams reloads this table only when the chroma settings change, so it has to be filled
    // once here.
    LoadChromaTable();
    return true;
}

bool CDisplayBX::IsTimeStrip()
{
    return false;
}

// Returns a copy; a change to it takes effect only through SetScParamsBxIq, as in Recalculate.
prmsScanConvertBxIq CDisplayBX::ScanRecord() const
{
    prmsScanConvertBxIq sc;
    m_compoundProcessor.GetScParamsBxIq(sc);
    return sc;
}

// There is no colour box in this display, so that argument is ignored here and in the methods
// below.
void CDisplayBX::GetPixelCoordinates(int line, int sample, int* x, int* y, bool, int steer)
{
    ImageGeometry::PixelOf(ScanRecord(), m_probe, line, sample, steer, x, y);
}

bool CDisplayBX::GetUltrasoundCoordinates(int x, int y, int* line, int* sample, bool, int steer)
{
    const prmsScanConvertBxIq sc = ScanRecord();
    // The same record serves as picture and as source of the lines. The tilt is the sum of steer
    // and the record's deviation angle.
    return ImageGeometry::UltrasoundOf(sc, sc, steer + sc.m_deviationAngle, m_probe, x, y, line, sample);
}

bool CDisplayBX::GetROI(int x[4], int y[4])
{
    const prmsScanConvertBxIq sc = ScanRecord();
    ImageGeometry::Corners(sc, sc.m_imageRect, m_probe, 0, x, y);
    return true;
}

bool CDisplayBX::GetHorizontalArcRect(URect* rect, bool, bool atTop, int depth)
{
    const prmsScanConvertBxIq sc = ScanRecord();
    return ImageGeometry::ArcRect(sc, sc, m_probe, atTop, depth, rect);
}

void CDisplayBX::GetMicronsPerPixel(int* x, int* y)
{
    const prmsScanConvertBxIq sc = ScanRecord();
    *x = sc.m_microns.x;
    *y = sc.m_microns.y;
}

// A compound picture draws on as many frames as there are angles, 5 by default; the "B
// Persistence" setting is not counted.
int CDisplayBX::GetPersistenceFrames()
{
    return ScanRecord().m_numAngles;
}

void CDisplayBX::LoadChromaTable()
{
    ChromaMap::Load(m_chromaTable, m_chroma, m_saturation, m_hue);
}

} // namespace lumbo
