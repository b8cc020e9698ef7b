/*
 * Turns the current cine frames into the picture of a display: a grey image, alone or with colour
 * merged over it. Process is the centre. It takes the frames chosen by the base class, runs them
 * through the processors and leaves 32-bit pixels in m_imageBuffer, which GetData and the image
 * signal pass on. Two locks guard this: m_processMutex admits one processing thread, and
 * ImageMutex covers the writes to the shown image. Colour is merged in m_backBuffer first and
 * copied over afterwards. The processors need their image dimensions and parameter records before
 * a frame can be processed, which the Init overloads and TakeRecords see to when a display is
 * copied.
 */
#include "Display/CDisplayB.h"
#include "Display/CineFrames.h"

#include "Measurements/CIMTMmt.h"
#include "commonui/CImgGeometry.h"
#include "foundation/CriticalSectionLock.h"
#include "imgchain/ChromaMap.h"
#include "platform/CThreeDBase.h"
#include "platform/gui/CClientDC.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace {

// Element count used while no probe is set.
constexpr int kDefaultElements = 128;

} // namespace

CDisplayB::CDisplayB()
{
    // This overload only sets the defaults; the processors get their dimensions later, in Init().
    Init(nullptr);
    // The processing thread shares each large frame with a helper, so a
    // pass takes less than the B chain on one thread.
    m_bProcessor.UseHelperThread(true);
}

CDisplayB::~CDisplayB() = default;

int CDisplayB::ProbeElements() const
{
    return m_probe ? m_probe->m_numberOfElements : kDefaultElements;
}

// Takes over the state of source, or sets defaults when it is null. The line block is not taken
// over, so a copy writes no lines until SetAnatMCineBlock gives it a block of its own.
void CDisplayB::Init(CDisplayB* source)
{
    m_directionalPower = source ? source->m_directionalPower : false;
    m_velocityVariance = source ? source->m_velocityVariance : false;
    m_colorMapId = source ? source->m_colorMapId : 0;
    m_powerMapId = source ? source->m_powerMapId : 0;
    m_tdiMapId = source ? source->m_tdiMapId : 0;
    m_bflowMapId = source ? source->m_bflowMapId : 0;
    m_colorInvert = source ? source->m_colorInvert : 0;
    m_colorBaseline = source ? source->m_colorBaseline : 0;
    m_colorRectInPixels = source ? source->m_colorRectInPixels : CRect();
    m_bOnly = source ? source->m_bOnly : false;
    m_wasFrozen = source ? source->m_wasFrozen : false;
    m_anatMLastFrame = source ? source->m_anatMLastFrame : -1;
    m_framesSinceUpdate = source ? source->m_framesSinceUpdate : -1;
    m_anatMCineBlock = nullptr;
    if (!source) {
        m_3DViewer = nullptr;
        return;
    }
    m_lastSecondaryImage = source->m_lastSecondaryImage;
    m_chroma = source->m_chroma;
    m_saturation = source->m_saturation;
    m_hue = source->m_hue;
    m_colorOn = source->m_colorOn;
    m_colorVisible = source->m_colorVisible;
    m_3dRoi = source->m_3dRoi;
    m_4dRoiRaw = source->m_4dRoiRaw;
    m_lineDensity = source->m_lineDensity;
    m_anatMActive = source->m_anatMActive;

    // Four bytes per pixel and 16 more: a client area of 640 x 480 gives 1,228,816 bytes.
    m_imageBuffer.Alloc(static_cast<unsigned>(m_clientRect.Width() * m_clientRect.Height() * 4 + 16), 0);
    // Sets the image dimensions of the processors before the records are handed over and CalcAll
    // runs on them.
    Init();
    TakeRecords(m_bProcessor, source->m_bProcessor, m_probe);
    if (m_anatMActive) {
        prmsScanConvert sc;
        prmsScanConvertAnatM anat;
        source->m_anatMProcessor.GetScParams(sc);
        source->m_anatMProcessor.GetAnatParams(anat);
        m_anatMProcessor.SetScParams(sc);
        m_anatMProcessor.SetAnatParams(anat);
        m_anatMProcessor.SetProbe(m_probe);
        m_anatMProcessor.CalcAll();
    }
    std::copy(std::begin(source->m_colorTable), std::end(source->m_colorTable), std::begin(m_colorTable));
    // With colour off in the source, the colour processor and map of this display stay as they
    // are.
    if (m_colorOn) {
        TakeRecords(m_colorProcessor, source->m_colorProcessor, m_probe);
        m_colorMap = source->m_colorMap;
    }
}

// Copies parameters only, no images or history. The probe is the receiving display's own, and
// CalcAll comes last so that it works on the complete set.
void CDisplayB::TakeRecords(BProcessor& to, const BProcessor& from, const KvzProbe* probe)
{
    prmsScanConvert sc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rfiq;
    from.GetScParams(sc);
    from.GetFilterParams(filter);
    from.GetMapCompressionParams(map);
    from.GetRfIqParams(rfiq);
    to.SetScParams(sc);
    to.SetFilterParams(filter);
    to.SetMapCompressionParams(map);
    to.SetRfIqParams(rfiq);
    to.SetProbe(probe);
    to.CalcAll();
}

void CDisplayB::TakeRecords(ColorProcessor& to, const ColorProcessor& from, const KvzProbe* probe)
{
    prmsScanConvert sc;
    prmsFilterColor filter;
    prmsColorDoppler doppler;
    prmsColorThresholds thresholds;
    from.GetScParams(sc);
    from.GetFilterParams(filter);
    from.GetDopplerParams(doppler);
    from.GetThresholdParams(thresholds);
    to.SetScParams(sc);
    to.SetFilterParams(filter);
    to.SetDopplerParams(doppler);
    to.SetThresholdParams(thresholds);
    // The mode is not part of the four records. Process chooses between ProcessFlow and the single
    // merge by it, so a copy without it could take the other path.
    to.SetDopplerMode(from.GetDopplerMode());
    to.SetProbe(probe);
    to.CalcAll();
}

bool CDisplayB::Init()
{
    CDisplay::Init();
    m_flipBitmap.DeleteObject();
    m_flipBitmap.CreateBitmap(m_clientRect.right, m_clientRect.bottom, 1, 32, nullptr);
    const int width = m_clientRect.Width();
    const int height = m_clientRect.Height();
    // All three get the same size because their images are used together: the grey image is the
    // input of the line processor and the background of the colour merge.
    m_bProcessor.SetImageDimensions(width, height);
    m_colorProcessor.SetImageDimensions(width, height);
    m_anatMProcessor.SetImageDimensions(width, height);
    // Comes after SetImageDimensions, so that the pointer and the size handed over belong
    // together.
    CIMTMmt::SetIMTInputData(m_bProcessor.GetImage(), width, height);
    return true;
}

bool CDisplayB::CopyInit(CDisplay* other)
{
    if (!CDisplay::CopyInit(other))
        return false;
    // If other is of another display kind, the cast gives null and this display gets the defaults;
    // the result is still true.
    Init(dynamic_cast<CDisplayB*>(other));
    return true;
}

// The larger of the two settings, so that a replay reaches back far enough for both: 4 for grey
// and 2 for colour give 4. The colour setting counts even while colour is off.
int CDisplayB::GetPersistence()
{
    prmsFilterB filter;
    m_bProcessor.GetFilterParams(filter);
    prmsFilterColor colour;
    m_colorProcessor.GetFilterParams(colour);
    return std::max(filter.m_persistence, colour.m_persistence);
}

bool CDisplayB::ProcessFrame(int frame, bool persistence, bool remember, bool fourth)
{
    if (remember)
        m_cineFrame = frame;
    CDisplay::ProcessFrame(frame, persistence, remember, fourth);
    // Receivers get the picture for a remembered frame or a frozen image; other replays pass
    // without a signal.
    if (remember || IsImageFrozen())
        m_imageSignal(const_cast<unsigned char*>(ShownPixels()), m_clientRect.Width(), m_clientRect.Height(),
                      m_flip);
    return true;
}

// Only the frame and pending arguments are used. True does not mean that a frame was processed,
// since Process gives up when another thread is in it.
bool CDisplayB::ProcessCineStore(int, int frame, int pending, int)
{
    SetupCineBlocks(frame, pending);
    Process();
    return true;
}

const unsigned char* CDisplayB::ShownPixels() const
{
    const std::size_t bytes = static_cast<std::size_t>(m_pixelCount) * 4;
    // An injected image is shown only if its size fits exactly: with m_pixelCount at 480,000 it
    // must have 1,920,000 bytes. One made for another client size is passed over.
    if (m_injectMode && !m_injectBuffer.empty() && m_injectBuffer.size() == bytes)
        return m_injectBuffer.data();
    return m_imageBuffer.Ptr();
}

// Follows the size of m_imageBuffer, which ShowMerged relies on for its copy length. The call may
// reallocate, so a pointer from an earlier call must not be kept across a size change.
std::int32_t* CDisplayB::BackPixels()
{
    if (m_backBuffer.GetSize() != m_imageBuffer.GetSize())
        m_backBuffer.Alloc(m_imageBuffer.GetSize(), 0);
    return reinterpret_cast<std::int32_t*>(m_backBuffer.Ptr());
}

// The lock spans just the copy, so a drawing waits for that and not for a merge. The caller must
// not hold ImageMutex already, because it is not recursive.
void CDisplayB::ShowMerged()
{
    std::lock_guard image(ImageMutex());
    // Copied, not swapped: the image signal's receivers keep the shown pointer.
    std::memcpy(m_imageBuffer.Ptr(), m_backBuffer.Ptr(), m_imageBuffer.GetSize());
}

void CDisplayB::Process()
{
    // Gives up instead of waiting when another thread is processing. The thread that already holds
    // the mutex, such as one replaying cine frames, gets through because it is recursive.
    std::unique_lock<std::recursive_mutex> lock(m_processMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const CineBlock::Frame& bFrame = m_currentFrames[0];
    // Flow mode makes several pictures from one colour frame and processes the grey frame itself,
    // so the rest of this method is skipped.
    if (ColourShown() && holdsFrame(m_currentFrames[1]) && m_colorProcessor.GetDopplerMode() == DOPPLER_FLOW) {
        ProcessFlow(BackPixels());
        CDisplay::Process();
        return;
    }
    if (holdsFrame(bFrame)) {
        m_frameId = bFrame.id;
        if (GetImagingMode() == 11)
            SetStaticTnTeeInfo();
        else
            UpdateTnTeeInfo();
    }
    // The counter starts at -1, so the first frame processed brings it to 0, the value GetData
    // reports as new.
    if (bFrame.data && m_bProcessor.Process(bFrame.data))
        ++m_framesSinceUpdate;
    // GetImage may still hold the result of an earlier pass, so the merge is repeated even when no
    // new grey frame came in.
    if (!m_bOnly && m_bProcessor.GetImage()) {
        WriteAnatMLines();
        if (!ColourShown()) {
            // A grey merge takes less than a copy of the image: it writes the
            // shown image in place, under the image lock.
            std::lock_guard image(ImageMutex());
            m_bProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()), m_colorTable,
                                     m_colorMask.Ptr());
        } else if (MergeColour(BackPixels())) {
            // After a failed merge the shown image stays as it was.
            ShowMerged();
        }
    }
    CDisplay::Process();
}

// Expects m_processMutex to be held and ImageMutex to be free. One grey image serves as the
// background for all colour pictures of the frame.
bool CDisplayB::ProcessFlow(std::int32_t* pixels)
{
    m_frameId = m_currentFrames[0].id;
    if (m_currentFrames[0].data && m_bProcessor.Process(m_currentFrames[0].data))
        ++m_framesSinceUpdate;
    if (!m_bProcessor.GetImage())
        return false;
    prmsColorDoppler doppler;
    m_colorProcessor.GetDopplerParams(doppler);
    const int order = doppler.m_wallFilterOrder;
    std::unique_ptr<CClientDC> dc;
    // Without a window there is no DC, and Draw is called with null.
    if (GetSafeHwnd())
        dc = std::make_unique<CClientDC>(this);
    // One picture for each ensemble position after the wall filter's order: an ensemble of 12 and
    // an order of 4 give 8 turns, with positions 4 to 11. Only the first turn passes true. An
    // ensemble no larger than the order gives none.
    for (int i = 0; i < doppler.m_ensemble - order; ++i) {
        if (!m_colorProcessor.Process(m_currentFrames[1].data, i == 0, order + i))
            continue;
        if (m_colorProcessor.MergeToXRGBColor(m_bProcessor.GetImage(), pixels, m_colorTable, m_colorMap,
                                              m_colorMask.Ptr()))
            ShowMerged();
        // Drawn here too, beside the drawing thread: Draw keeps the two apart.
        Draw(dc.get());
        pixels = BackPixels();
    }
    return true;
}

void CDisplayB::WriteAnatMLines()
{
    // A frozen image writes nothing, so replaying old frames does not add lines to the block.
    if (!m_anatMActive || !m_anatMCineBlock || IsImageFrozen())
        return;
    if (m_frameId == 0)
        m_anatMLastFrame = -1;
    m_anatMProcessor.Process(m_bProcessor.GetImage());
    const unsigned char* line = m_anatMProcessor.GetImage();
    if (!line)
        return;
    CriticalSectionLock lock(m_anatMCineBlock->GetCriticalSection());
    const unsigned size = m_anatMCineBlock->GetDataSize();
    // Fills the ids of skipped frames with the current line, so that every id up to this one has a
    // line: after 4, frame 7 writes 5, 6 and 7. An id that is not higher than the last writes
    // nothing.
    for (int id = m_anatMLastFrame + 1; id <= m_frameId; ++id)
        m_anatMCineBlock->WriteFrame(line, size, static_cast<short>(id), 0, false);
    m_anatMLastFrame = m_frameId;
}

bool CDisplayB::MergeColour(std::int32_t* pixels)
{
    if (!ColourShown())
        return m_bProcessor.MergeToXRGB(pixels, m_colorTable, m_colorMask.Ptr());
    const std::uint8_t* bImage = m_bProcessor.GetImage();
    if (holdsFrame(m_currentFrames[1])) {
        const bool merged =
            m_colorProcessor.Process(m_currentFrames[1].data, true, 0) &&
            m_colorProcessor.MergeToXRGBColor(bImage, pixels, m_colorTable, m_colorMap, m_colorMask.Ptr());
        // The frame is used up, whether or not it could be processed. Later passes merge the kept
        // colour image over newer grey ones until another colour frame arrives.
        m_currentFrames[1] = kNoFrame;
        return merged;
    }
    return m_colorProcessor.GetImageX() &&
           m_colorProcessor.MergeToXRGBColor(bImage, pixels, m_colorTable, m_colorMap, m_colorMask.Ptr());
}

// The corners come row by row: top left, top right, bottom left, bottom right. The rectangle is in
// lines and samples, and each corner is converted to pixels.
void CDisplayB::GetROI(UPoint& p1, UPoint& p2, UPoint& p3, UPoint& p4, bool color)
{
    prmsScanConvert sc;
    if (color)
        m_colorProcessor.GetScParams(sc);
    else
        m_bProcessor.GetScParams(sc);
    const auto at = [&](int line, int sample) {
        return sysutil::GetPixelCoordinates(line, sample, sc.m_origin, sc.m_microns, sc.m_samplingFreq,
                                            sc.m_deviationAngle, sc.m_extensionAngle, m_probe, sc.m_soundVelocity,
                                            0, 0, 0, 0);
    };
    const URect& rect = sc.m_imageRect;
    p1 = at(rect.left, rect.top);
    p2 = at(rect.right, rect.top);
    p3 = at(rect.left, rect.bottom);
    p4 = at(rect.right, rect.bottom);
}

void CDisplayB::GetMicronsPP(int& x, int& y)
{
    prmsScanConvert sc;
    m_bProcessor.GetScParams(sc);
    x = sc.m_microns.x;
    y = sc.m_microns.y;
}

void CDisplayB::GetRawDataDimensions(int& lines, int& samples)
{
    prmsScanConvert sc;
    m_bProcessor.GetScParams(sc);
    lines = sc.GetNumLines(m_probe);
    samples = sc.GetNumSamples();
}

// Kinds other than these two leave all three values at 0. RF data has its own sample count,
// m_rfSamples, with 16 bits each.
void CDisplayB::GetRawDims(uData kind, int& width, int& height, int& bits)
{
    width = height = bits = 0;
    int lines = 0, samples = 0;
    GetRawDataDimensions(lines, samples);
    if (kind == udtBPre) {
        width = lines;
        height = samples;
        bits = 8;
    } else if (kind == udtRF) {
        width = lines;
        height = m_rfSamples;
        bits = 16;
    }
}

int CDisplayB::GetSampleDistance(int a, int b)
{
    prmsScanConvert sc;
    m_bProcessor.GetScParams(sc);
    // Two zeros stand for the whole depth, from sample 0 to the last.
    if (a == 0 && b == 0)
        b = sc.GetNumSamples();
    return CImgGeometry::GetUSDistance(a, b, sc.m_samplingFreq, sc.m_soundVelocity);
}

void CDisplayB::GetFrameGeometry(float& start, float& extent)
{
    start = extent = 0;
    const KvzProbe* probe = m_probe;
    if (!probe)
        return;
    // Elements left out at both ends are subtracted, and n elements span n - 1 pitches: 128
    // elements, offset 0 and pitch 300 give 38,100.
    const double width =
        (probe->m_numberOfElements - 2 * probe->getTransmitOffset() - 1) * static_cast<double>(probe->m_pitch);
    if (probe->isLinearArray()) {
        extent = static_cast<float>(width);
        return;
    }
    prmsScanConvert sc;
    m_bProcessor.GetScParams(sc);
    const double radius = probe->m_radius;
    // For a curved probe the extent is an angle in degrees, arc over radius plus the extension
    // angle: 38,100 / 60,000 gives about 36.4, and an m_extensionAngle of 5000 adds 5. The start
    // is then 60.
    extent = static_cast<float>(width / radius * 180.0 / std::numbers::pi + sc.m_extensionAngle / 1000.0);
    start = static_cast<float>(radius / 1000.0);
}

void CDisplayB::OnCineRecordDone()
{
    m_bProcessor.ResetCV();
}

CRect CDisplayB::Get3dRoi()
{
    CRect display;
    GetDisplayRect(display);
    // The result is stored because the next call passes it in as the previous value.
    m_3dRoi = GetCRectVariable("3D ROI", display, m_3dRoi, nullptr, nullptr);
    return m_3dRoi;
}

CRect CDisplayB::Get3dRoiRaw()
{
    m_4dRoiRaw = GetCRectVariable("4D ROI Raw", CRect(0, 0, 128, 128), m_4dRoiRaw, nullptr, nullptr);
    return m_4dRoiRaw;
}

// The block is borrowed, and null stops the writing of lines. Cine blocks must be added before,
// since the first of them determines the frame count.
void CDisplayB::SetAnatMCineBlock(CineBlock* block)
{
    m_anatMCineBlock = block;
    if (!block || m_cineBlocks.empty())
        return;
    prmsScanConvertAnatM anat;
    m_anatMProcessor.GetAnatParams(anat);
    if (anat.m_numSamples <= 0) {
        m_anatMActive = false;
        m_anatMCineBlock = nullptr;
        return;
    }
    m_anatMActive = true;
    SetUpAnatMBlock();
}

// Needs a block and at least one cine block; the caller has checked both. Each frame of the block
// holds a single line.
void CDisplayB::SetUpAnatMBlock()
{
    prmsScanConvertAnatM anat;
    m_anatMProcessor.GetAnatParams(anat);
    const unsigned frames = m_cineBlocks.front().second->GetMaxFrames() + 1;
    {
        CriticalSectionLock lock(m_anatMCineBlock->GetCriticalSection());
        m_anatMCineBlock->SetupFrames()
            .SetLineSize(static_cast<std::uint32_t>(anat.m_numSamples))
            .SetLines(1)
            .SetFrameCount(frames);
    }
    // The next write starts at id 0 again: if the display is at frame 50 by then, ids 0 to 50 all
    // get that line.
    m_anatMLastFrame = -1;
}

bool CDisplayB::SendSecondaryImages(bool flag)
{
    if (m_3DViewer && m_3DViewer->IsViewerActive()) {
        int id = 0;
        // The viewer gets the raw grey data, not the scan-converted image; the frame id is not
        // used.
        const CDisplayData data = static_cast<IDisplay*>(this)->GetData(udtBPre, id);
        m_lastSecondaryImage = data.image;
        m_3DViewer->AddViewerFrame(m_lastSecondaryImage);
    }
    return CDisplay::SendSecondaryImages(flag);
}

// The record points into buffers of this display or its cine block without copying, so later
// passes change the data. A kind that is not served, or a colour kind while colour is off, comes
// back with kind 0.
CDisplayData CDisplayB::GetData(uData kind, int& frameId)
{
    CDisplayData record;
    record.kind = static_cast<uData>(0);
    frameId = m_frameId;
    const int persistence = GetPersistence();
    // While frozen, a replay runs several frames to build up persistence, so with 4 the counts 0,
    // 4, 8 are new. Otherwise only count 0 is.
    if (IsImageFrozen() && persistence > 0)
        record.newFrame = m_framesSinceUpdate % persistence == 0;
    else
        record.newFrame = m_framesSinceUpdate == 0;
    CRect display;
    GetDisplayRect(display);
    const auto corners = [&](bool colour) {
        UPoint p1, p2, p3, p4;
        GetROI(p1, p2, p3, p4, colour);
        // GetROI delivers the corners by rows; swapping the last two makes the region run around
        // its outline.
        const UPoint order[4] = {p1, p2, p4, p3};
        for (int i = 0; i < 4; ++i)
            record.region[i] = CDisplayData::Point{order[i].x, order[i].y};
    };
    const auto scanConverted = [&](int bits, const unsigned char* image, bool colour) {
        record.kind = kind;
        record.width = display.Width();
        record.height = display.Height();
        corners(colour);
        record.bitsPerSample = bits;
        record.image = image;
    };
    switch (kind) {
    case udtBPost:
        scanConverted(8, m_bProcessor.GetImage(), false);
        break;
    case udtBPost32:
        // These are the merged pixels even while an injected image is being shown.
        scanConverted(32, m_imageBuffer.Ptr(), false);
        break;
    case udtBPre:
        record.kind = kind;
        m_bProcessor.GetRawDataSize(record.width, record.height);
        record.bitsPerSample = 8;
        record.image = m_bProcessor.GetRawData();
        break;
    case udtRF: {
        record.kind = kind;
        int samples = 0;
        m_bProcessor.GetRawDataSize(record.width, samples);
        record.height = m_rfSamples;
        record.bitsPerSample = 16;
        if (!m_cineBlocks.empty()) {
            CineBlock& block = *m_cineBlocks.front().second;
            CriticalSectionLock lock(block.GetCriticalSection());
            record.image = block.GetData(0);
        }
        break;
    }
    case udtColorCombined:
        // Same pixels as udtBPost32, but the region is that of the colour image.
        if (m_colorOn)
            scanConverted(32, m_imageBuffer.Ptr(), true);
        break;
    case udtColorVelocityVariance:
        if (m_colorOn) {
            const int width = display.Width(), height = display.Height();
            const std::size_t half = static_cast<std::size_t>(std::max(width * height, 0));
            // Two planes in one buffer, Y first and X from half onwards. A 400 x 300 display gives
            // 240,000 bytes; a colour image of 114,000 pixels fills that much of each plane and
            // leaves the rest untouched.
            m_velocityVarianceBuffer.resize(2 * half);
            // The colour images hold the processor's pixels, which may be
            // fewer than the display rectangle's.
            int colourWidth = 0, colourHeight = 0;
            m_colorProcessor.GetImageDimensions(colourWidth, colourHeight);
            const std::size_t held = std::min(half, static_cast<std::size_t>(colourWidth * colourHeight));
            if (const std::uint8_t* y = m_colorProcessor.GetImageY())
                std::memcpy(m_velocityVarianceBuffer.data(), y, held);
            if (const std::uint8_t* x = m_colorProcessor.GetImageX())
                std::memcpy(m_velocityVarianceBuffer.data() + half, x, held);
            record.kind = kind;
            record.width = width;
            record.height = height;
            record.bitsPerSample = 8;
            record.image = m_velocityVarianceBuffer.data();
        }
        break;
    default:
        break;
    }
    return record;
}
