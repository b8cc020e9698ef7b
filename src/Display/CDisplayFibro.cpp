/*
 * Turns shear-wave frames into a coloured strain image with two lines of stiffness text over it.
 * UpdateDisplay loads the processor's parameters and colour map, Process runs the current frame
 * and leaves pixels and three elasticity values behind, and Draw paints them. All three take
 * m_processMutex around what they share. Draw copies values and pixels in one locked step, so text
 * and image come from the same frame, and does the slower painting unlocked.
 */
#include "Display/CDisplayFibro.h"

#include "imgchain/mapCollections.h"
#include "platform/WideFormat.h"
#include "platform/gui/CFont.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* kFibroSettings[] = {
    "Fibro Ensemble", "Fibro PRP-O", "B RF Decimation", "Filtering Window Size", "Upsampling Repetitions",
    "B Line Density", "Fibro Display", "Fibro Scale", "Fibro Line Skip", "Fibro Search Size", "Fibro Window Shift",
    "Fibro nLSE", "Fibro noise", "Fibro Angle"};
constexpr int kVelocityMap = 2;
// A fit above this confidence (percent) is shown as good.
constexpr double kGoodConfidence = 70.0;

} // namespace

void CDisplayFibro::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplay::GetVariablesToAssign(assignments);
    for (const char* id : kFibroSettings)
        assignments.push_back(varAssignments{id, VARTYPE_INTEGER, ACCESS_READ});
}

bool CDisplayFibro::Init()
{
    CDisplay::Init();
    m_fibroProcessor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    return true;
}

void CDisplayFibro::UpdateDisplay(bool force)
{
    // A setting with no value reaches the processor as -1, which keeps it apart from a real 0.
    const auto readInt = [this](const char* id) { return GetIntVariable(id, -1, 0, nullptr, nullptr); };
    prmsFibro params;
    params.m_ensemble = readInt("Fibro Ensemble");
    params.m_prpO = readInt("Fibro PRP-O");
    params.m_rfDecimation = readInt("B RF Decimation");
    // Two bytes make one sample: a 4096-byte line holds 2048. Before a cine block exists the count
    // is 0.
    params.m_samplesPerLine =
        m_cineBlocks.empty() ? 0 : static_cast<int>(m_cineBlocks.front().second->GetLineSize() / 2);
    params.m_filteringWindowSize = readInt("Filtering Window Size");
    params.m_upsamplingRepetitions = readInt("Upsampling Repetitions");
    params.m_display = readInt("Fibro Display");
    params.m_scale = readInt("Fibro Scale");
    params.m_lineSkip = readInt("Fibro Line Skip");
    params.m_searchSize = readInt("Fibro Search Size");
    params.m_windowShift = readInt("Fibro Window Shift");
    params.m_nLse = readInt("Fibro nLSE");
    params.m_noise = readInt("Fibro noise");
    params.m_angle = readInt("Fibro Angle");
    {
        // The processing thread uses the processor and the map meanwhile.
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        m_fibroProcessor.SetFibroParams(params);
        if (force)
            m_fibroProcessor.ForceAllCalcs();
        m_fibroProcessor.CalcAll();
        // Loaded only on a forced update; if the map is absent, the previous one stays in use.
        if (force && mapCollections::m_velocityMaps.exists(kVelocityMap))
            if (const ColorMap* map = mapCollections::m_velocityMaps.map(kVelocityMap))
                m_colorMap = *map;
    }
    CDisplay::UpdateDisplay(force);
}

void CDisplayFibro::Process()
{
    const CineBlock::Frame frame = m_currentFrames[0];
    if (!frame.data || frame.id < 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    m_fibroProcessor.Process(frame.data, static_cast<int>(frame.id));
    for (int i = 0; i < 3; ++i)
        m_elasticity[i] = m_fibroProcessor.GetElasticity(i);
    m_fibroProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()), m_colorMap, nullptr);
}

CDisplayFibro::Captions CDisplayFibro::CaptionsOf(const double (&elasticity)[3])
{
    Captions captions;
    captions.stiffness = platform::wformat(L"%.0f kPa", elasticity[0]);
    captions.estimate = platform::wformat(L"%.0f kPa (CC %.0f%%)", elasticity[1], elasticity[2]);
    // Strictly above the limit: for 12.4, 11.6 and 85 the texts are "12 kPa" and "12 kPa (CC 85%)"
    // in the good colour, while a confidence of exactly 70 gets the poor one.
    captions.estimateColour = elasticity[2] > kGoodConfidence ? kGoodFit : kPoorFit;
    return captions;
}

void CDisplayFibro::Draw(CDC* dc)
{
    if (!dc)
        return;
    double elasticity[3];
    {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        std::copy(std::begin(m_elasticity), std::end(m_elasticity), std::begin(elasticity));
        if (m_imageBuffer.Ptr())
            m_imageBitmap.SetBitmapBits(static_cast<std::size_t>(m_pixelCount) * 4, m_imageBuffer.Ptr());
    }
    const Captions captions = CaptionsOf(elasticity);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(&m_imageBitmap);
    CFont font;
    font.CreatePointFont(200, L"Tahoma");
    CFont* previousFont = memory.SelectObject(&font);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(kTextColour);
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    memory.DrawText(captions.stiffness, CRect(5, 0, w, h));
    const CSize extent = dc->GetTextExtent(captions.estimate);
    memory.SetTextColor(captions.estimateColour);
    memory.DrawText(captions.estimate, CRect(5, extent.cy + 10, w, h));
    // The font is declared after the memory context and so destroyed before it; it must be
    // deselected here, because GDI objects should not be deleted while selected.
    memory.SelectObject(previousFont);
    // The base class draws into the memory context first, so its drawing reaches the window
    // together with the image in the one overlay call.
    CDisplay::Draw(&memory);
    DrawWithOverlay(dc, &memory, 0, 0, 0, 0, 0, 0);
    // The bitmap is a member used again by the next Draw, and GDI lets a bitmap be selected into
    // only one context at a time.
    memory.SelectObject(previous);
}
