/*
 * Runs one measurement either as a distance placed by hand or as an outline traced by the engine
 * that CAutoTrace hands out. A trace fills m_boundaryPts and hands m_fcMap to the follicle engine,
 * and fine tuning later picks another threshold from that kept map. SetFineTuneIndex raises
 * m_fineTuning only around CalcValue, which steers CalcBoundaryPts to the kept map. Convert2Manual
 * turns the stored axes into calipers and drops the outline, after which validity rests on the
 * two-point tool.
 */
#include "Measurements/CFollicle.h"

#include "Measurements/CMeasurementFactory.h"
#include "Measurements/TestCaseSnapshot.h"
#include "commonui/ImageFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/FileName.h"
#include "platform/gui/GdiplusBitmap.h"
#include "sysutil/kvzLogger.h"
#include "vectormath/CVectormath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kFollicleSource = "src/Measurements/Follicle";

// The cast gives null both for no engine and for one of another kind, so callers must test the
// result.
CAutoTraceComputeEngineFollicle* follicleEngine()
{
    return dynamic_cast<CAutoTraceComputeEngineFollicle*>(CAutoTrace::GetEngine());
}

// The initialiser registers the class during static initialisation; the constant itself is not
// read.
[[maybe_unused]] const bool follicleRegistered =
    CMeasurementFactory::RegisterClass("CFollicle", [](bool) -> CMeasurement* { return new CFollicle; });

} // namespace

void CFollicle::SetAutoMode(bool on)
{
    m_autoMode = on;
}

void CFollicle::Move(const UPoint& point)
{
    // Moving before a boundary was found makes this a manual measurement.
    if (m_autoMode && !isValid())
        SetAutoMode(false);
    CBDistance::Move(point);
}

// An automatic trace needs three boundary points, the fewest that enclose an area.
bool CFollicle::isValid() const
{
    // By hand it is the two-point tool's completeness: the traced tool's own
    // IsComplete asks isValid and would never return.
    return m_autoMode ? m_boundaryPts.size() >= 3 : CBDistance::IsComplete();
}

unsigned int CFollicle::autoSelectMethod() const
{
    return m_autoMode ? 0u : CMeasurement::autoSelectMethod();
}

// This is a count: with 5 thresholds it gives 5, while SetFineTuneIndex keeps indexes from 0 to 4.
int CFollicle::GetFineTuneMax() const
{
    return int(m_fcMap.thresholds.size());
}

void CFollicle::CalcBoundaryPts()
{
    // Cleared before any early return, so an automatic measurement without an engine becomes
    // invalid and shows no old outline.
    m_boundaryPts.clear();
    CAutoTraceComputeEngine* engine = GetEngine();
    if (!engine)
        return;
    CAutoTraceComputeEngineFollicle* follicle = follicleEngine();
    if (!follicle) {
        engine->CalcOutputBoundary(m_boundaryPts);
        return;
    }
    if (m_fineTuning && m_fcMap.map.size() > 0 && !m_fcMap.thresholds.empty()) {
        // A stored index of 9 with 4 thresholds picks entry 3.
        const std::size_t index = std::size_t(std::clamp(m_fineTuneIndex, 0, int(m_fcMap.thresholds.size()) - 1));
        follicle->ChooseOutputBoundary(m_boundaryPts, m_fcMap.map, m_fcMap.width, m_fcMap.height,
                                       m_fcMap.thresholds[index], m_seedPos);
        return;
    }
    follicle->CalcOutputBoundaryFuzzyMethod(m_boundaryPts, m_fcMap);
}

void CFollicle::SetFineTuneIndex(int index)
{
    CAutoTraceComputeEngine* engine = GetEngine();
    const int count = int(m_fcMap.thresholds.size());
    // With no thresholds the upper bound of the clamp would be -1, below its lower bound, which
    // std::clamp does not allow.
    if (!engine || count == 0) {
        kvzLogger::kvzLogHelper(kFollicleSource, "CFollicle::SetFineTuneIndex", __LINE__, kvzLogger::LOG_DEBUG, 0)(
            L"cannot fineTune m_thresVector.size() = %d", count);
        return;
    }
    m_fineTuneIndex = std::clamp(index, 0, count - 1);
    engine->ResetSeed(m_seedPos, 0, 0);
    m_fineTuning = true;
    CalcValue();
    m_fineTuning = false;
}

void CFollicle::Convert2Manual()
{
    if (!m_autoMode)
        return;
    m_calipers.clear();
    // The short axis is added only after the long one, so calipers 0 and 1 are the long axis
    // whenever there are any.
    if (m_longAxisPts.size() >= 2) {
        AddCaliper(m_longAxisPts[0]);
        AddCaliper(m_longAxisPts[1]);
        if (m_shortAxisPts.size() >= 2) {
            AddCaliper(m_shortAxisPts[0]);
            AddCaliper(m_shortAxisPts[1]);
        }
    }
    // The outline and the mode go together: from here isValid judges the calipers.
    m_boundaryPts.clear();
    m_autoMode = false;
    m_convertedToManual = true;
}

void CFollicle::FillActionList(const kvzXMLNode& node) const
{
    const unsigned char* image = nullptr;
    int width = 0, height = 0;
    if (const CAutoTraceComputeEngine* engine = GetEngine())
        engine->GetInputImage(image, width, height);
    if (!node.isValid() || !image || width <= 0 || height <= 0 || !IsComplete())
        return;
    const std::wstring folder = TestCaseSnapshot::Folder();
    std::error_code error;
    std::filesystem::create_directories(platform::toPath(folder), error);
    const std::wstring name = TestCaseSnapshot::NextFreeName(folder, L"Follicle Data %02d.png");

    Gdiplus::Bitmap bitmap(width, height, Gdiplus::PixelFormat32bppARGB);
    QImage& pixels = bitmap.image();
    // Input rows are packed without padding, so row y starts at y * width.
    for (int y = 0; y < height; ++y)
        CVectormath::BWToColour(pixels.scanLine(y), image + std::size_t(y) * std::size_t(width), width, 255);
    const Gdiplus::CLSID png = GetCompression(CT_PNG);
    bitmap.Save(platform::fromPath(platform::toPath(folder) / platform::toPath(name)), &png);

    kvzXMLNode element = node;
    element.setAttribute(L"follicleData", name.c_str());
    element.setAttributeInt(L"fineTuneIndex", m_fineTuneIndex);
    element.setAttributeInt(L"distanceTuneIndex", m_distanceTuneIndex);
    CMeasurement::FillActionList(node);
}
