/*
 * Merges an elasto image into the B image of the same frame, under a mask built from m_roi and the
 * B chain's scan geometry. Process and ProcessCineStore find the frame and pass it to ProcessData,
 * which runs both chains and fills m_imageBuffer for Draw and GetData. The elasto image and the
 * mask are also registered with CElastoMeasurement under this display's pointer, so a rebuilt one
 * has to be registered again and the entry removed before the display goes.
 */
#include "Display/CDisplayElasto.h"

#include "Measurements/CElastoMeasurement.h"
#include "commonui/CImgGeometry.h"
#include "foundation/CriticalSectionLock.h"

#include <algorithm>
#include <iterator>

CDisplayElasto::CDisplayElasto()
{
    Init(nullptr);
}

CDisplayElasto::~CDisplayElasto()
{
    // The body runs before the members are destroyed, so the entry is dropped while the registered
    // image and mask still exist.
    CElastoMeasurement::RemoveData(this);
}

void CDisplayElasto::Init(CDisplayElasto* source)
{
    if (!source)
        return;
    m_roi = source->m_roi;
    m_chroma = source->m_chroma;
    m_saturation = source->m_saturation;
    m_hue = source->m_hue;
    m_elastoMapId = source->m_elastoMapId;
    // Four bytes per pixel and 16 extra: 640 by 480 takes 640 * 480 * 4 + 16 = 1228816 bytes.
    m_imageBuffer.Alloc(static_cast<unsigned>(m_clientRect.Width() * m_clientRect.Height() * 4 + 16), 0);
    Init();
    prmsScanConvert sc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rfiq;
    source->m_bProcessor.GetScParams(sc);
    source->m_bProcessor.GetFilterParams(filter);
    source->m_bProcessor.GetMapCompressionParams(map);
    source->m_bProcessor.GetRfIqParams(rfiq);
    m_bProcessor.SetScParams(sc);
    m_bProcessor.SetFilterParams(filter);
    m_bProcessor.SetMapCompressionParams(map);
    m_bProcessor.SetRfIqParams(rfiq);
    prmsScanConvertElasto elastoSc;
    prmsFilterElasto elastoFilter;
    source->m_elastProcessor.GetScParams(elastoSc);
    source->m_elastProcessor.GetFilterParams(elastoFilter);
    m_elastProcessor.SetScParams(elastoSc);
    m_elastProcessor.SetFilterParams(elastoFilter);
    // Probe and calculation come after the parameters, and after Init has set the image size, so
    // each chain calculates from the full set.
    for (ImageProcessor* processor : {static_cast<ImageProcessor*>(&m_bProcessor),
                                      static_cast<ImageProcessor*>(&m_elastProcessor)}) {
        processor->SetProbe(m_probe);
        processor->CalcAll();
    }
    std::copy(std::begin(source->m_colorTable), std::end(source->m_colorTable), std::begin(m_colorTable));
    m_colorMap = source->m_colorMap;
    // Comes last, because it reads m_roi and the scan parameters just given to the B chain.
    CreateRoiMask();
}

bool CDisplayElasto::Init()
{
    CDisplay::Init();
    // The old bitmap has to be released before the object can take a new one of the client size.
    m_flipBitmap.DeleteObject();
    m_flipBitmap.CreateBitmap(m_clientRect.right, m_clientRect.bottom, 1, 32, nullptr);
    const int width = m_clientRect.Width(), height = m_clientRect.Height();
    m_bProcessor.SetImageDimensions(width, height);
    m_elastProcessor.SetImageDimensions(width, height);
    // Registered after the resize, so that the image pointer and the size belong together.
    CElastoMeasurement::SetElastoData(this, m_elastProcessor.GetImageY(), width, height);
    return true;
}

bool CDisplayElasto::CopyInit(CDisplay* other)
{
    if (!CDisplay::CopyInit(other))
        return false;
    // A source of another kind, or this display itself, leaves just the base copy, which still
    // counts as success.
    if (auto* source = dynamic_cast<CDisplayElasto*>(other); source && source != this)
        Init(source);
    return true;
}

int CDisplayElasto::GetPersistence()
{
    prmsFilterB filter;
    m_bProcessor.GetFilterParams(filter);
    prmsFilterElasto elasto;
    m_elastProcessor.GetFilterParams(elasto);
    // One figure stands for both chains, so the larger wins: 3 and 5 give 5.
    return std::max(filter.m_persistence, elasto.m_persistence);
}

void CDisplayElasto::GetMicronsPP(int& x, int& y)
{
    prmsScanConvert sc;
    m_bProcessor.GetScParams(sc);
    x = sc.m_microns.x;
    y = sc.m_microns.y;
}

void CDisplayElasto::GetRawDims(uData kind, int& width, int& height, int& bits)
{
    // Kinds other than udtElastoPre report 0 by 0 and leave bits as the caller set it.
    width = height = 0;
    if (kind != udtElastoPre)
        return;
    prmsScanConvertElasto sc;
    m_elastProcessor.GetScParams(sc);
    width = sc.GetNumLines(m_probe);
    height = sc.m_numSamples;
    bits = 8;
}

void CDisplayElasto::OnCineRecordDone()
{
    m_bProcessor.ResetCV();
}

void CDisplayElasto::CreateRoiMask()
{
    auto* mask = static_cast<std::uint8_t*>(m_roiMask.Alloc(static_cast<unsigned>(m_pixelCount), 0));
    if (!mask)
        return;
    prmsScanConvert b;
    m_bProcessor.GetScParams(b);
    CImgGeometry::CreateImageMask(mask, m_clientRect.Width(), m_clientRect.Height(), b.m_samplingFreq,
                                  b.m_deviationAngle, b.m_lineDensity,
                                  URect(m_roi.left, m_roi.top, m_roi.right, m_roi.bottom), b.m_extensionAngle,
                                  m_probe, b.m_soundVelocity, b.m_origin, b.m_microns, 255);
    // The allocation may yield a different block, so the mask is registered anew each time it is
    // built.
    CElastoMeasurement::SetElastoMask(this, mask);
}

bool CDisplayElasto::ProcessData(const unsigned char* data)
{
    m_bProcessor.Process(data);
    m_elastProcessor.Process(data);
    // Without a B image there is nothing to merge into: m_imageBuffer keeps its earlier content
    // and Process skips the base step.
    if (!m_bProcessor.GetImage())
        return false;
    m_elastProcessor.MergeToXRGBElast(m_bProcessor.GetImage(), m_colorTable, m_colorMap,
                                      reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()), m_roiMask.Ptr());
    return true;
}

void CDisplayElasto::Process()
{
    const CineBlock::Frame frame = m_currentFrames[0];
    if (!frame.data || frame.id < 0)
        return;
    m_frameId = frame.id;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    if (ProcessData(frame.data))
        CDisplay::Process();
}

bool CDisplayElasto::ProcessCineStore(int, int frame, int, int)
{
    const unsigned char* data = nullptr;
    if (!m_cineBlocks.empty()) {
        CineBlock& block = *m_cineBlocks.front().second;
        CriticalSectionLock lock(block.GetCriticalSection());
        // A negative frame number is read as frame 0.
        data = block.GetData(static_cast<unsigned>(std::max(frame, 0)));
    }
    if (data)
        ProcessData(data);
    return true;
}

void CDisplayElasto::Draw(CDC* dc)
{
    if (!dc)
        return;
    if (m_imageBuffer.Ptr())
        m_imageBitmap.SetBitmapBits(static_cast<std::size_t>(m_pixelCount) * 4, m_imageBuffer.Ptr());
    DrawFlipped(dc, m_imageBitmap, m_flipBitmap, 0);
    CDisplay::Draw(dc);
}

CDisplayData CDisplayElasto::ScanConvertedRecord(uData kind, int bits, const unsigned char* image)
{
    CDisplayData record;
    CRect display;
    GetDisplayRect(display);
    record.kind = kind;
    record.width = display.Width();
    record.height = display.Height();
    record.bitsPerSample = bits;
    record.image = image;
    // The corners stay at (0, 0): this kind gives no image geometry.
    return record;
}

CDisplayData CDisplayElasto::GetData(uData kind, int& frameId)
{
    // Set for any kind, even one that gets the empty record below.
    frameId = m_frameId;
    switch (kind) {
    case udtBPost:
        return ScanConvertedRecord(kind, 8, m_bProcessor.GetImage());
    case udtBPost32:
    case udtElastoCombined:
        return ScanConvertedRecord(kind, 32, m_imageBuffer.Ptr());
    case udtElastoOverlay:
        return ScanConvertedRecord(kind, 8, m_elastProcessor.GetImageY());
    case udtElastoPre: {
        CDisplayData record;
        record.kind = kind;
        // Replaces the record's initial -1 values with scan lines, samples per line and 8 bits.
        GetRawDims(kind, record.width, record.height, record.bitsPerSample);
        record.image = m_elastProcessor.GetElastoData(true);
        return record;
    }
    default:
        return CDisplayData();
    }
}
