/*
 * Turns one frame into two images, one from the B chain and one from the contrast chain, each with
 * its own buffer and colour table under a shared mask. UpdateDisplay lets the base bring the B
 * chain up to date, copies that chain's parameters and lays the contrast settings over them.
 * Process and ProcessCineStore both fill the buffers through ProcessHalves. UpdateDisplay changes
 * the contrast chain under m_processMutex, which Process holds too, so a live frame meets either
 * the old or the new settings.
 */
#include "Display/CDisplayContrast.h"

#include "Display/SplitWindow.h"
#include "imgchain/ChromaMap.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kDisplayContrastRfRate = 40000000;

constexpr const char* kSettings[] = {
    "Contrast Blend Depth Base 1", "Contrast Blend Depth Base 2", "Contrast Blend Percent Base", "Contrast Chroma",
    "Contrast MIP Persistence", "Contrast Gain Offset", "Contrast DR Log Factor", "Contrast DR Log Factor Offset",
    "Contrast DR Output Pivot", "Contrast Dynamic Range 2", "Contrast Dynamic Range 1", "Contrast DR New Reject"};

} // namespace

// Extends CDisplayB's list directly, past the colour split level. UpdateDisplay looks values up by
// the same strings, so an id changed in the table has to change there too.
void CDisplayContrast::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplayB::GetVariablesToAssign(assignments);
    for (const char* id : kSettings)
        assignments.push_back(varAssignments{id, VARTYPE_INTEGER, ACCESS_READ});
}

bool CDisplayContrast::Init()
{
    if (!CDisplayBColorSplit::Init())
        return false;
    // The contrast image needs the size of the client rectangle, because ProcessHalves merges it
    // through the same mask as the B image.
    m_contrastProcessor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    return true;
}

bool CDisplayContrast::CopyInit(CDisplay* other)
{
    if (!CDisplay::CopyInit(other))
        return false;
    // Another kind of display, or this one itself, has no contrast state to copy: the base copy is
    // enough and counts as success.
    auto* source = dynamic_cast<CDisplayContrast*>(other);
    if (!source || source == this)
        return true;
    CDisplayB::Init(source);
    // Unblended until the first settings update.
    prmsRFIQ bRfiq;
    m_bProcessor.GetRfIqParams(bRfiq);
    bRfiq.m_blendDepthBase1 = bRfiq.m_blendDepthBase2 = 0;
    bRfiq.m_blendPercentBase = 100;
    m_bProcessor.SetRfIqParams(bRfiq);
    m_bProcessor.CalcAll();

    prmsScanConvert sc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rfiq;
    source->m_contrastProcessor.GetScParams(sc);
    source->m_contrastProcessor.GetFilterParams(filter);
    source->m_contrastProcessor.GetRfIqParams(rfiq);
    source->m_bProcessor.GetMapCompressionParams(map);
    m_contrastProcessor.SetScParams(sc);
    m_contrastProcessor.SetFilterParams(filter);
    m_contrastProcessor.SetRfIqParams(rfiq);
    m_contrastProcessor.SetMapCompressionParams(map);
    m_contrastProcessor.SetContrastParams(source->GetIntVariable("Contrast MIP Persistence", 0, 0, nullptr, nullptr));
    m_contrastProcessor.SetProbe(m_probe);
    m_contrastProcessor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    m_contrastProcessor.CalcAll();
    // The finished table is copied along with its chroma, so CreateMaps need not run for the copy.
    m_contrastChroma = source->m_contrastChroma;
    std::copy(std::begin(source->m_contrastColorTable), std::end(source->m_contrastColorTable),
              std::begin(m_contrastColorTable));
    return true;
}

void CDisplayContrast::CreateMaps()
{
    CDisplayB::CreateMaps();
    // No variable of this display gives the contrast table a saturation or
    // hue: it takes those of the B image's table.
    ChromaMap::Load(m_contrastColorTable, m_contrastChroma, m_saturation, m_hue);
}

void CDisplayContrast::OnCineRecordDone()
{
    m_contrastProcessor.ResetCV();
}

void CDisplayContrast::UpdateDisplay(bool force)
{
    CDisplayB::UpdateDisplay(force);
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    prmsScanConvert sc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rfiq;
    m_bProcessor.GetScParams(sc);
    m_bProcessor.GetFilterParams(filter);
    m_bProcessor.GetMapCompressionParams(map);
    m_bProcessor.GetRfIqParams(rfiq);
    {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        PopulateASRVariables(filter);
        bool mapsChanged = false;
        m_contrastChroma = GetIntVariable("Contrast Chroma", m_contrastChroma, m_contrastChroma, &mapsChanged, nullptr);
        rfiq.m_logComp.m_outputPivot = readInt("Contrast DR Output Pivot");
        rfiq.m_logComp.m_dynRange2 = readInt("Contrast Dynamic Range 2");
        rfiq.m_logComp.m_dynRange1 = readInt("Contrast Dynamic Range 1");
        rfiq.m_logComp.m_rejectLevel = readInt("Contrast DR New Reject");
        // Falls back to 1, where the other readInt calls fall back to 0.
        rfiq.m_iqTapsPerSample = readInt("Contrast DR Log Factor", 1);
        // The contrast setting is an offset on the B gain: 5 on top of a B gain of 40 gives 45.
        rfiq.m_generalGain = readInt("Contrast Gain Offset") + readInt("B General gain");
        // An empty image has no RF samples: no blend depth then.
        const auto blendDepth = [&](const char* id) {
            // The setting times 1000 is in microns; the result counts RF samples and is then
            // scaled to the image's samples. With 2048 RF samples, 512 image samples and a depth
            // at 1000, that is 1000 * 512 / 2048 = 250. Multiplying first keeps the integer
            // division from rounding the ratio down to 0.
            const int at = sysutil::MicronsToUSSamples(readInt(id) * 1000, kDisplayContrastRfRate >> rfiq.m_rfDecimation,
                                                       sc.m_soundVelocity);
            return rfiq.m_numRfSamples > 0 ? at * rfiq.m_numSamples / rfiq.m_numRfSamples : 0;
        };
        rfiq.m_blendDepthBase1 = blendDepth("Contrast Blend Depth Base 1");
        rfiq.m_blendDepthBase2 = blendDepth("Contrast Blend Depth Base 2");
        rfiq.m_blendPercentBase = readInt("Contrast Blend Percent Base");

        m_contrastProcessor.SetScParams(sc);
        m_contrastProcessor.SetFilterParams(filter);
        m_contrastProcessor.SetMapCompressionParams(map);
        m_contrastProcessor.SetRfIqParams(rfiq);
        m_contrastProcessor.SetContrastParams(readInt("Contrast MIP Persistence"));
        const bool geometry = m_bProcessor.NeedScanConversionCalc();
        m_contrastProcessor.SetProbe(m_probe);
        if (force)
            m_contrastProcessor.ForceAllCalcs();
        m_contrastProcessor.CalcAll();
        if (force || mapsChanged)
            CreateMaps();
        // The mask follows the scan geometry, so a change of gain or colour alone leaves it as it
        // is.
        if (force || geometry)
            CreateMask();
    }
    // While frozen, the cine frame is processed again so that the new settings show without a new
    // live frame. A negative m_cineFrame leaves nothing to repeat.
    if (IsImageFrozen() && m_cineFrame >= 0)
        ProcessFrame(m_cineFrame, true, false, false);
    m_wasFrozen = IsImageFrozen();
}

void CDisplayContrast::Draw(CDC* dc)
{
    if (!dc)
        return;
    CDisplayBColorSplit::Draw(dc);
    CDisplay::Draw(dc);
}

// Both chains read the same raw frame, so the halves show the same moment. The B result goes to
// m_bOnlyBuffer and the contrast result to m_imageBuffer.
void CDisplayContrast::ProcessHalves(const unsigned char* data)
{
    m_bProcessor.Process(data);
    m_contrastProcessor.Process(data);
    m_bProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(m_bOnlyBuffer.Ptr()), m_colorTable, m_colorMask.Ptr());
    m_contrastProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()), m_contrastColorTable,
                                    m_colorMask.Ptr());
}

void CDisplayContrast::Process()
{
    const CineBlock::Frame frame = m_currentFrames[0];
    // Without a valid frame the previous image and m_frameId stay in place.
    if (!frame.data || frame.id < 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    m_frameId = frame.id;
    ProcessHalves(frame.data);
    if (m_bProcessor.GetImage())
        CDisplay::Process();
}

// Uses the frame number alone. The result is true even when the frame has no data, and the buffers
// then keep their earlier images.
bool CDisplayContrast::ProcessCineStore(int, int frame, int, int)
{
    const unsigned char* data = nullptr;
    int lineSize = 0, lines = 0;
    GetPreProcessFrame(data, frame, 0, lineSize, lines);
    if (data)
        ProcessHalves(data);
    return true;
}

CDisplayData CDisplayContrast::GetData(uData kind, int& frameId)
{
    // Asked as udtBPost whatever the kind, because the other cases also need frameId and the
    // newFrame flag from this call.
    CDisplayData record = CDisplayB::GetData(udtBPost, frameId);
    switch (kind) {
    case udtBPost:
        // The base record spans both halves: a width of 800 becomes 400 for the single image
        // returned.
        record.width /= 2;
        return record;
    case udtContrast:
        record.kind = kind;
        record.width /= 2;
        record.image = m_contrastProcessor.GetImage();
        return record;
    case udtBPost32:
        // Contrast half first whatever the flip.
        record.kind = kind;
        record.bitsPerSample = 32;
        record.image = SplitWindow::JoinRows(m_splitBuffer.Ptr(), m_imageBuffer.Ptr(), m_bOnlyBuffer.Ptr(),
                                             m_clientRect.Width(), m_clientRect.Height(), false);
        return record;
    case udtBPre: {
        CDisplayData pre;
        pre.kind = kind;
        pre.newFrame = record.newFrame;
        m_contrastProcessor.GetRawDataSize(pre.width, pre.height);
        pre.bitsPerSample = 8;
        pre.image = m_bProcessor.GetRawData();
        return pre;
    }
    default: {
        CDisplayData empty;
        // An unsupported kind gets no image and dimensions of -1, but still the newFrame flag.
        empty.newFrame = record.newFrame;
        return empty;
    }
    }
}
