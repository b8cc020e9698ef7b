/*
 * Shows a B image compounded from several angles: each frame goes through m_compoundProcessor,
 * whose 8-bit result is merged through the colour table into the 32-bit m_imageBuffer that Draw,
 * the image signal and GetData use. Live frames arrive through Process and stored ones through
 * ProcessCineStore, which both feed the same processor and so must respect the angle cycle. Init()
 * sizes the processor before its image is given to the measurement code. m_processMutex guards
 * live processing and the count of frames since the last update.
 */
#include "Display/CDisplayBX.h"
#include "Display/CineFrames.h"

#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CIMTMmt.h"
#include "commonui/CImgGeometry.h"
#include "foundation/CriticalSectionLock.h"
#include "imgchain/ChromaMap.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <iterator>

CDisplayBX::CDisplayBX()
{
    Init(nullptr);
}

CDisplayBX::~CDisplayBX()
{
    m_imageMask.Free();
}

// A null source sets starting values only. Otherwise the processor's four records and the colour
// settings are copied, and the rest is rebuilt locally: Init() sets the image size first, then the
// probe is set, and CalcAll works from both.
void CDisplayBX::Init(CDisplayBX* source)
{
    if (!source) {
        m_chroma = 0;
        m_compoundAngles = 0;
        m_framesSinceUpdate = -1;
        return;
    }
    prmsFilterBxIq filter;
    prmsScanConvertBxIq sc;
    prmsMapB map;
    prmsRFIQ rfiq;
    source->m_compoundProcessor.GetFilterParamsBxIq(filter);
    source->m_compoundProcessor.GetScParamsBxIq(sc);
    source->m_compoundProcessor.GetMapCompressionParams(map);
    source->m_compoundProcessor.GetRfIqParams(rfiq);
    m_compoundProcessor.SetFilterParamsBxIq(filter);
    m_compoundProcessor.SetScParamsBxIq(sc);
    m_compoundProcessor.SetMapCompressionParams(map);
    m_compoundProcessor.SetRfIqParams(rfiq);
    m_chroma = source->m_chroma;
    m_saturation = source->m_saturation;
    m_hue = source->m_hue;
    m_compoundAngles = source->m_compoundAngles;
    m_framesSinceUpdate = source->m_framesSinceUpdate;
    // Four bytes per pixel plus 16 extra: 800 by 600 takes 1,920,016 bytes.
    m_imageBuffer.Alloc(static_cast<unsigned>(m_clientRect.Width() * m_clientRect.Height() * 4 + 16), 0);
    Init();
    m_compoundProcessor.SetProbe(m_probe);
    m_compoundProcessor.CalcAll();
    BuildColorTable();
}

bool CDisplayBX::Init()
{
    if (!CDisplay::Init())
        return false;
    m_flipBitmap.DeleteObject();
    m_flipBitmap.CreateBitmap(m_clientRect.right, m_clientRect.bottom, 1, 32, nullptr);
    const int width = m_clientRect.Width(), height = m_clientRect.Height();
    m_compoundProcessor.SetImageDimensions(width, height);
    // Fetched after SetImageDimensions, so the pointer and the size given to the measurement
    // belong together.
    CIMTMmt::SetIMTInputData(m_compoundProcessor.GetImage(), width, height);
    return true;
}

bool CDisplayBX::CopyInit(CDisplay* other)
{
    if (!CDisplay::CopyInit(other))
        return false;
    // A source of another display type, or this object itself, gets only the base class copy and
    // still counts as success.
    if (auto* source = dynamic_cast<CDisplayBX*>(other); source && source != this)
        Init(source);
    return true;
}

// The number of earlier frames that contribute to an image: 5 angles give 4, and none gives 0.
int CDisplayBX::GetPersistence()
{
    prmsScanConvertBxIq sc;
    m_compoundProcessor.GetScParamsBxIq(sc);
    return sc.m_numAngles > 0 ? sc.m_numAngles - 1 : 0;
}

void CDisplayBX::GetMicronsPP(int& x, int& y)
{
    prmsScanConvertBxIq sc;
    m_compoundProcessor.GetScParamsBxIq(sc);
    x = sc.m_microns.x;
    y = sc.m_microns.y;
}

int CDisplayBX::GetRawDataDimensions(int& lines, int& samples)
{
    prmsScanConvertBxIq sc;
    m_compoundProcessor.GetScParamsBxIq(sc);
    lines = sc.GetNumLines(m_probe);
    samples = sc.GetNumSamples();
    return samples;
}

void CDisplayBX::OnCineRecordDone()
{
    m_compoundProcessor.ResetCV();
}

bool CDisplayBX::NeedsUpdate()
{
    const bool result = CDisplay::NeedsUpdate();
    const int k = CycleLength();
    for (std::size_t i = 0; i < m_cineBlocks.size() && i < 2; ++i) {
        int& p = m_pendingFrames[i];
        // Whole cycles plus one frame: the next frame is the next angle.
        p = p > k ? k * ((p - 1) / k) + 1 : std::min(p, 1);
    }
    return result;
}

void CDisplayBX::Process()
{
    const CineBlock::Frame frame = m_currentFrames[0];
    if (!holdsFrame(frame))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    m_frameId = frame.id;
    // Only a frame the processor accepts is counted, yet the merge below runs whenever an image
    // exists, so the display keeps its last result.
    if (m_compoundProcessor.Process(frame.data, frame.extra, false))
        ++m_framesSinceUpdate;
    if (m_compoundProcessor.GetImage())
        m_compoundProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()), m_colorTable, nullptr);
    CDisplay::Process();
}

// Rebuilds the image at index by processing the frames leading up to it, at most one cycle. The
// last processed frame is remembered in m_cineFrame, so stepping forward reuses what the processor
// already holds; going back, or asking for the same frame, starts from -1.
bool CDisplayBX::ProcessCineStore(int, int index, int, int)
{
    if (m_cineBlocks.empty())
        return false;
    const int k = CycleLength();
    int r = m_cineFrame;
    if (r < 0 || r > index - 1)
        r = -1;
    // Skips whole cycles only, which keeps the angle order. With k = 3, last frame 2 and index 10,
    // r moves to 8 and frames 9 and 10 are processed. The loop needs k to be positive.
    while (index - r > k)
        r += k;
    m_cineFrame = r;
    CineBlock& block = *m_cineBlocks.front().second;
    for (int f = r + 1; f <= index; ++f) {
        CineBlock::Frame frame{nullptr, -1, 0};
        {
            CriticalSectionLock blockLock(block.GetCriticalSection());
            frame = block.GetFrame(f);
        }
        m_compoundProcessor.Process(frame.data, frame.extra, f != index);
    }
    m_compoundProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()), m_colorTable, nullptr);
    m_cineFrame = index;
    return true;
}

bool CDisplayBX::ProcessFrame(int frame, bool persistence, bool remember, bool fourth)
{
    const bool result = CDisplay::ProcessFrame(frame, persistence, remember, fourth);
    // Sent after the base class has processed the frame, so listeners receive the new pixels. Live
    // frames that are not to be remembered send nothing.
    if (remember || IsImageFrozen())
        m_imageSignal(m_imageBuffer.Ptr(), m_clientRect.Width(), m_clientRect.Height(), m_flip);
    return result;
}

void CDisplayBX::Draw(CDC* dc)
{
    if (!dc)
        return;
    if (m_imageBuffer.Ptr())
        m_imageBitmap.SetBitmapBits(static_cast<std::size_t>(m_pixelCount) * 4, m_imageBuffer.Ptr());
    DrawFlipped(dc, m_imageBitmap, m_flipBitmap, 0);
    // Comes last, so that whatever the base class draws lies over the image.
    CDisplay::Draw(dc);
}

void CDisplayBX::CreateMask()
{
    m_imageMask.Free();
    CIMTMmt::SetInputDataMask(nullptr);
    auto* mask = static_cast<std::uint8_t*>(m_imageMask.Alloc(static_cast<unsigned>(m_pixelCount), 0));
    if (!mask)
        return;
    prmsScanConvertBxIq sc;
    m_compoundProcessor.GetScParamsBxIq(sc);
    URect inner = sc.m_imageRect;
    inner.left += 1;
    inner.right -= 1;
    const int width = m_clientRect.Width(), height = m_clientRect.Height();
    CImgGeometry::CreateImageMask(mask, width, height, sc.m_samplingFreq, sc.m_deviationAngle, sc.m_lineDensity,
                                  inner, sc.m_extensionAngle, m_probe, sc.m_soundVelocity, sc.m_origin, sc.m_microns,
                                  255);
    CIMTMmt::SetInputDataMask(mask);
    CAutoTraceComputeEngine::SetImageMask(mask, width, height);
}

void CDisplayBX::BuildColorTable()
{
    ChromaMap::Load(m_colorTable, m_chroma, m_saturation, m_hue);
}

CDisplayData CDisplayBX::GetData(uData kind, int& counter)
{
    CDisplayData record;
    counter = m_frameId;
    {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        // True only while exactly one frame has been processed since the last update; -1 means
        // none yet.
        record.newFrame = m_framesSinceUpdate == 0;
    }
    prmsScanConvertBxIq sc;
    m_compoundProcessor.GetScParamsBxIq(sc);
    const auto scanConverted = [&](int bits, const unsigned char* image) {
        CRect display;
        GetDisplayRect(display);
        record.kind = kind;
        record.width = display.Width();
        record.height = display.Height();
        record.bitsPerSample = bits;
        record.image = image;
        const URect& r = sc.m_imageRect;
        // Corners run from top left through top right and bottom right to bottom left, and each is
        // converted from line and sample to display pixels.
        const int corners[4][2] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        for (int i = 0; i < 4; ++i) {
            const UPoint p = sysutil::GetPixelCoordinates(corners[i][0], corners[i][1], sc.m_origin, sc.m_microns,
                                                          sc.m_samplingFreq, sc.m_deviationAngle,
                                                          sc.m_extensionAngle, m_probe, sc.m_soundVelocity, 0, 0,
                                                          0, 0);
            record.region[i] = CDisplayData::Point{p.x, p.y};
        }
    };
    switch (kind) {
    case udtBPost:
        scanConverted(8, m_compoundProcessor.GetImage());
        break;
    case udtBPost32:
        scanConverted(32, m_imageBuffer.Ptr());
        break;
    case udtBPre:
        record.kind = kind;
        m_compoundProcessor.GetRawDataSize(record.width, record.height);
        record.bitsPerSample = 8;
        record.image = m_compoundProcessor.GetRawData();
        record.reservedCount = sc.m_numAngles;
        break;
    // Other kinds return a record with only newFrame set, though counter is still filled.
    default:
        break;
    }
    return record;
}
