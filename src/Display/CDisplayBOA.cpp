/*
 * Shows optoacoustic frames together with the B image in the panes of one window. Frames arrive on
 * the controller's thread through newOAFrameInterrupt, are checked against the traits and the pane
 * size, and are queued; the processing side pulls them, hands them to updateOAImage and lets
 * BlendPanes merge the results under m_processMutex. Review takes the same route, except that
 * prepareFrame first requests a replay and waits for it. Where a method here takes both the image
 * lock and m_processMutex, the image lock comes first.
 */
#include "Display/CDisplayBOA.h"

#include "commonui/CImgGeometry.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/mapCollections.h"
#include "optoacoustic/Optoacoustic.h"
#include "platform/NamedObjects.h"
#include "platform/OaLink.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/GdiBitmap.h"
#include "sysutil/KvzProbe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QImage>

namespace {

// Integer variables registered for reading on top of those of the B display. UpdateDisplay asks
// for most of them by the same strings, so a renamed variable has to change in both places.
const char* const kOAVariables[] = {
    "B Depth",          "OA Mode ID",        "OA filterType", "OA Filter 1",    "OA Filter 2",
    "OA Filter 3",      "OA Sensitivity",    "OA fadeinToSample", "OA Min Max Range", "OA Map",
    "OA Display Image", "OA Focus Depth",    "OA Focus Height", "OA Gain",      "OA Color Opacity",
};

// Four bytes for each pixel of one pane and 16 more: 100 pixels give 416 bytes.
unsigned paneBytes(int pixels)
{
    return static_cast<unsigned>(pixels) * 4 + 16;
}

} // namespace

CDisplayBOA::CDisplayBOA(const Traits& traits) : m_traits(traits)
{
    InitOAState(nullptr);
    // Kinds without this trait get live frames from Create on, which registers the same callback
    // for every kind.
    if (traits.liveFromConstruction)
        Optoacoustic::setLiveCallback(&CDisplayBOA::newOAFrameInterrupt, this);
    // The address is the replay id: the controller sends it back with the
    // frame it replays for this display.
    Optoacoustic::setReplayCallback(&CDisplayBOA::newOAFrameInterrupt, this,
                                    static_cast<long>(reinterpret_cast<std::intptr_t>(this)));
}

CDisplayBOA::~CDisplayBOA()
{
    // First, so that no frame is being queued while the members go.
    Optoacoustic::removeReplayCallback(this);
    Optoacoustic::removeLiveCallback(&CDisplayBOA::newOAFrameInterrupt, this);
}

bool CDisplayBOA::Create(const DisplayInfo& info, CAssignedVariableCollection* variables, CWnd* parent)
{
    // Registered before the window is made, so frames can arrive while there is none; Accepts
    // turns them away for the kinds that need a window.
    Optoacoustic::setLiveCallback(&CDisplayBOA::newOAFrameInterrupt, this);
    return CDisplay::Create(info, variables, parent);
}

boost::signals2::connection CDisplayBOA::ListenToLaserStatusSignal(const LaserStatusSignal::slot_type& slot)
{
    // Slots run in the order they were connected. The returned connection does not disconnect when
    // it is destroyed, so a listener has to disconnect before the objects its slot uses are gone.
    return m_laserStatusSignal.connect(slot, boost::signals2::at_back);
}

void CDisplayBOA::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplayB::GetVariablesToAssign(assignments);
    for (const char* id : kOAVariables)
        assignments.push_back(varAssignments{id, VARTYPE_INTEGER, ACCESS_READ});
}

void CDisplayBOA::InitOAState(CDisplayBOA* source)
{
    // Without a source, which includes a copy from a display of another kind, the state starts at
    // map 1 with the frame count and the last frame id at -1.
    m_oaMapId = source ? source->m_oaMapId : 1;
    m_framesSinceUpdate = source ? source->m_framesSinceUpdate : -1;
    m_lastOAFrameId = source ? source->m_lastOAFrameId.load() : -1;
    if (!source)
        return;
    m_oaColorMap = source->m_oaColorMap;
    m_oaParams = source->m_oaParams;
    // Copies no more than the smaller of the two tables holds, and nothing when either is absent.
    const auto copyTable = [](unsigned char* to, unsigned toSize, const unsigned char* from, unsigned fromSize) {
        if (to && from)
            std::memcpy(to, from, std::min(toSize, fromSize));
    };
    copyTable(m_oaProcessor.GetOAAlphaChannelTotal(), m_oaProcessor.OAAlphaChannelTotalSize(),
              source->m_oaProcessor.GetOAAlphaChannelTotal(), source->m_oaProcessor.OAAlphaChannelTotalSize());
    copyTable(m_oaProcessor.GetOAAlphaChannelRelative(), m_oaProcessor.OAAlphaChannelRelativeSize(),
              source->m_oaProcessor.GetOAAlphaChannelRelative(), source->m_oaProcessor.OAAlphaChannelRelativeSize());
    // The tables were filled through bare pointers, so the processor has to be told of the new
    // content before it recalculates.
    m_oaProcessor.SetOAAlphaChannelTotal();
    m_oaProcessor.SetOAAlphaChannelRelative();
    m_oaProcessor.CalcAll();
    m_oaCine = source->m_oaCine;
}

bool CDisplayBOA::CopyOAInit(CDisplay* other)
{
    if (!CDisplayB::CopyInit(other))
        return false;
    InitOAState(dynamic_cast<CDisplayBOA*>(other));
    return true;
}

void CDisplayBOA::PublishPaneSize()
{
    // The controller's thread checks incoming frames against these copies in IsPaneImage and
    // Accepts instead of asking the window. They have to be published again whenever the pane size
    // changes, or frames of the new size are refused.
    m_paneWidth = m_clientRect.Width();
    m_paneHeight = m_clientRect.Height();
    m_windowExists = GetSafeHwnd() != nullptr;
    int width = 0, height = 0;
    m_oaProcessor.GetImageDimensions(width, height);
    // Reallocating would drop the images and alpha tables already received.
    if (width != m_paneWidth || height != m_paneHeight)
        m_oaProcessor.SetImageDimensions(m_paneWidth, m_paneHeight);
}

void CDisplayBOA::AllocPane(MemoryBlock& pane)
{
    pane.Alloc(paneBytes(m_pixelCount), 0);
}

void CDisplayBOA::RecreatePaneBitmap(CBitmap& bitmap)
{
    bitmap.DeleteObject();
    // Null bits leave the content undefined until something is drawn or copied into the bitmap.
    bitmap.CreateBitmap(m_clientRect.Width(), m_clientRect.Height(), 1, 32, nullptr);
}

void CDisplayBOA::ReadClientRect(CRect& rect)
{
    // The client rectangle starts at 0, 0, so dividing right and bottom gives the size of one
    // pane. The division rounds down: 1001 pixels in 2 columns make panes of 500, and the last
    // pixel belongs to neither.
    GetClientRect(&rect);
    rect.right /= m_traits.columns;
    rect.bottom /= m_traits.rows;
}

bool CDisplayBOA::InitPanes(MemoryBlock* panes, CBitmap* bitmaps, int count, bool drawnFromPanes)
{
    if (!CDisplayB::Init())
        return false;
    for (int n = 0; n < count; ++n) {
        // A drawn pane shares its memory with its bitmap. For the others the two are separate, and
        // the pixels have to be copied across before drawing.
        if (drawnFromPanes) {
            AllocDrawnPane(panes[n], bitmaps[n]);
            continue;
        }
        RecreatePaneBitmap(bitmaps[n]);
        AllocPane(panes[n]);
    }
    return true;
}

void CDisplayBOA::CopyOverlayMask(CDisplay* display, CBitmap* overlayMask)
{
    // The overlay spans the whole window while m_clientRect holds one pane, so the size is
    // multiplied back.
    CopyMask(display, overlayMask, m_traits.columns * m_clientRect.Width(), m_traits.rows * m_clientRect.Height());
}

int CDisplayBOA::GetRegions(std::vector<SRegion>& regions)
{
    return SplitIntoPanes(regions, m_traits.columns, m_traits.rows);
}

CDisplayData CDisplayBOA::GetData(uData kind, int& frameId)
{
    CDisplayData record = CDisplayB::GetData(kind, frameId);
    // Both post-processed B kinds report the size of one pane: with 2 columns a width of 800
    // becomes 400. The image pointer is replaced for the 32-bit kind alone, and only when there is
    // a B pane.
    if (kind == udtBPost32 || kind == udtBPost) {
        record.width /= m_traits.columns;
        record.height /= m_traits.rows;
    }
    if (const MemoryBlock* pane = BPane(); pane && kind == udtBPost32)
        record.image = pane->Ptr();
    return record;
}

void CDisplayBOA::AllocDrawnPane(MemoryBlock& pane, CBitmap& bitmap)
{
    // First, so that the bitmap never outlives the pixels it draws from.
    bitmap.DeleteObject();
    AllocPane(pane);
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    // The image wraps the pane's bytes without a copy, so the pane must hold all w * h * 4 of
    // them.
    if (pane.Ptr() && w > 0 && h > 0 && pane.GetSize() >= static_cast<std::size_t>(w) * h * 4) {
        // The image shares the pane's memory; the bitmap is its only holder,
        // so drawing into it or from it never detaches a copy.
        const QImage shared(pane.Ptr(), w, h, w * 4, QImage::Format_RGB32);
        if (bitmap.Attach(GdiBitmap::fromImage(shared)))
            return;
    }
    // The fallback bitmap has memory of its own, so later changes to the pane reach it only when
    // DrawPanes is given the buffers.
    RecreatePaneBitmap(bitmap);
}

void CDisplayBOA::CopyUpsideDown(void* to, const unsigned char* from, int width, int height, int bytesPerPixel)
{
    if (!to || !from || width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return;
    const std::size_t row = static_cast<std::size_t>(width) * bytesPerPixel;
    auto* out = static_cast<unsigned char*>(to);
    // Row 0 of the output takes the last source row: with 3 rows, 0, 1, 2 are filled from 2, 1, 0.
    // The two buffers must not overlap, so an image cannot be turned in place.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * row, from + static_cast<std::size_t>(height - 1 - y) * row,
                    row);
}

void CDisplayBOA::OnPaint()
{
    // Held over the whole paint, because Draw does not take this lock itself for kinds that merge
    // straight into the images it shows.
    std::lock_guard image(ImageMutex());
    CDisplay::OnPaint();
}

// ---- The controller's thread ----

bool CDisplayBOA::LengthFits(const oaImageInfo& info)
{
    if (info.length <= 0)
        return false;
    // An alpha table is judged by its length alone and may be shorter than the maximum; its width
    // and height are not looked at.
    if (info.flags & OA_IMAGE_ALPHA)
        return static_cast<unsigned>(info.length) <= OAProcessor::AlphaChannelSize;
    const int bits = info.bitsPerPixel;
    if ((bits != 8 && bits != 16 && bits != 32) || info.width <= 0 || info.height <= 0)
        return false;
    // The length must match exactly: 400 by 300 at 16 bits has to be 240000 bytes. The product is
    // formed in 64 bits so that large sides cannot wrap round to a matching value.
    const std::int64_t expected = static_cast<std::int64_t>(info.width) * info.height * (bits / 8);
    return expected == info.length;
}

bool CDisplayBOA::IsPaneImage(const oaImageInfo& info, const uchar* pixels) const
{
    // The sides must equal the published pane size, as images are used pixel for pixel and not
    // scaled. A frame sent before a resize is therefore dropped after it.
    return pixels && info.length > 0 && info.width > 0 && info.height > 0 && info.width == m_paneWidth &&
           info.height == m_paneHeight && LengthFits(info);
}

bool CDisplayBOA::IsPaneImage(int flags, const uchar* pixels, int length, int width, int height,
                              int bitsPerPixel) const
{
    oaImageInfo info;
    info.flags = static_cast<std::uint16_t>(flags);
    info.length = length;
    info.width = width;
    info.height = height;
    info.bitsPerPixel = bitsPerPixel;
    return IsPaneImage(info, pixels);
}

bool CDisplayBOA::Accepts(const oaImageInfo& info, const uchar* pixels) const
{
    if (!pixels || !LengthFits(info))
        return false;
    // Kinds that do not take everything drop frames with neither an alpha table nor a combined
    // image, and the strictest kind drops those as well until its window exists.
    if (m_traits.intake == Intake::everything)
        return true;
    if (!(info.flags & (OA_IMAGE_ALPHA | OA_IMAGE_COMBINED)))
        return false;
    return m_traits.intake != Intake::combinedAndAlphaWithWindow || m_windowExists;
}

void CDisplayBOA::Queue(const oaImageInfo& info, const uchar* pixels, bool recordId)
{
    // A replay id of -1 marks a live frame. Replayed frames neither enter the cine record nor
    // raise the event.
    const bool live = info.replayId == -1;
    m_oaQueue.push(std::make_unique<OAData>(info, pixels));
    if (!live)
        return; // the reviewing thread waits for it
    if (recordId)
        m_oaCine.addOAFrame(info.frameId);
    // The frame is queued and its id recorded before the flag and the event are set, so a thread
    // woken by them finds both in place.
    m_framesQueued = true;
    if (m_dataready_event)
        platform::named::setEvent(m_dataready_event);
}

bool CDisplayBOA::newOAFrameInterrupt(void* context, oaFrameData* frame, uchar* bits)
{
    // The context is the display that registered the callback. The method checks and queues but
    // renders nothing, and it returns true for refused frames too.
    auto* self = static_cast<CDisplayBOA*>(context);
    if (!self || !frame || !bits)
        return true;
    const oaImageInfo& info = frame->info;
    if (!self->Accepts(info, bits))
        return true;
    // Only alpha tables get here with negative sides, since LengthFits refuses any other image
    // without positive ones. They have no pane size to compare and are not entered in the cine
    // record.
    if (info.width < 0 && info.height < 0) {
        self->Queue(info, bits, false);
        return true;
    }
    if (!self->IsPaneImage(info, bits))
        return true;
    self->Queue(info, bits, (info.flags & (OA_IMAGE_COMBINED | OA_IMAGE_HAEMOGLOBIN)) != 0);
    return true;
}

// ---- The processing side ----

bool CDisplayBOA::ProcessBFrame()
{
    std::lock_guard lock(m_processMutex);
    const CineBlock::Frame& frame = m_currentFrames[0];
    // A pass woken by laser frames alone has no B frame.
    if (!frame.data)
        return false;
    m_frameId = frame.id;
    // UpdateDisplay sets the count to -1, so the first frame processed after a settings change
    // brings it to 0.
    if (m_bProcessor.Process(frame.data))
        ++m_framesSinceUpdate;
    return true;
}

void CDisplayBOA::RenderQueued(bool toStore)
{
    for (std::unique_ptr<OAData>& frame : m_oaQueue.pull())
        if (frame)
            updateOAImage(*frame, toStore);
}

bool CDisplayBOA::NeedsUpdate()
{
    // The base is asked first, whether or not laser frames wait, so that its own check runs on
    // every call.
    const bool bFrame = CDisplayB::NeedsUpdate();
    if (!m_active)
        return bFrame;
    // The exchange stands left of the || so that the flag is cleared even when a B frame is due as
    // well. An inactive display returns earlier and leaves the flag set for when it becomes
    // active.
    return m_framesQueued.exchange(false) || bFrame;
}

int CDisplayBOA::SplitIntoPanes(std::vector<SRegion>& regions, int columns, int rows)
{
    CDisplayB::GetRegions(regions);
    const auto first = std::find_if(regions.begin(), regions.end(), [](const SRegion& r) { return r.flag == 0; });
    if (first == regions.end()) {
        regions.clear();
        return 0;
    }
    // A copy, because the list it comes from is cleared below while its rectangle is still needed.
    const SRegion whole = *first;
    const CRect& r = whole.pixelRect;
    // The last pane ends at the true edge and so takes up the rounding: 100 pixels in 3 columns
    // are cut at 0, 33, 66 and 100.
    const auto xAt = [&](int column) { return column == columns ? r.right : r.left + column * (r.right - r.left) / columns; };
    const auto yAt = [&](int row) { return row == rows ? r.bottom : r.top + row * (r.bottom - r.top) / rows; };
    regions.clear();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            SRegion pane = whole;
            pane.pixelRect = CRect(xAt(column), yAt(row), xAt(column + 1), yAt(row + 1));
            regions.push_back(pane);
        }
    return static_cast<int>(regions.size());
}

unsigned char* CDisplayBOA::ComposePanes(MemoryBlock& out, const std::vector<const MemoryBlock*>& panes,
                                         int columns) const
{
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    const std::size_t row = static_cast<std::size_t>(std::max(w, 0)) * 4;
    const std::size_t needed = row * h * panes.size();
    unsigned char* composite = out.Ptr();
    // A result that is not null does not prove that it was filled: with too small a buffer or an
    // incomplete pane the composite comes back with its earlier content.
    if (!composite || out.GetSize() < needed)
        return composite;
    for (const MemoryBlock* pane : panes)
        if (!pane || !pane->Ptr() || pane->GetSize() < row * h)
            return composite;
    const std::size_t compositeRow = row * columns;
    for (std::size_t p = 0; p < panes.size(); ++p) {
        // Panes are laid out row by row: in 2 columns, pane 3 goes to column 1 of row 1, and its
        // lines are written one composite row apart.
        const std::size_t column = p % columns;
        const std::size_t paneRow = p / columns;
        for (int y = 0; y < h; ++y)
            std::memcpy(composite + (paneRow * h + y) * compositeRow + column * row, panes[p]->Ptr() + y * row, row);
    }
    return composite;
}

void CDisplayBOA::DrawPanes(CDC* dc, CBitmap* bitmaps, const MemoryBlock* const* buffers, int count, int columns)
{
    if (!dc)
        return;
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    const std::size_t bytes = static_cast<std::size_t>(m_pixelCount) * 4;
    for (int i = 0; i < count; ++i) {
        // Without a buffer of sufficient size the bitmap is drawn as it stands, which suits panes
        // whose bitmap shares their memory.
        if (buffers && buffers[i] && buffers[i]->Ptr() && buffers[i]->GetSize() >= bytes)
            bitmaps[i].SetBitmapBits(bytes, buffers[i]->Ptr());
        CDC pane;
        pane.CreateCompatibleDC(dc);
        pane.SelectObject(&bitmaps[i]);
        DrawWithOverlay(dc, &pane, (i % columns) * w, (i / columns) * h, 0, 0, 0, 0);
    }
}

bool CDisplayBOA::TakeCombinedFrame(const OAData& frame)
{
    const oaImageInfo& info = frame.info;
    if (!(info.flags & OA_IMAGE_COMBINED) || !IsPaneImage(info, frame.bits.get()))
        return false;
    // prepareFrame compares against this id, so it is set only once the frame has passed the size
    // check. The signal then runs its listeners on the calling thread before the method returns.
    m_lastOAFrameId = info.frameId;
    m_laserStatusSignal(info);
    return true;
}

void CDisplayBOA::setAlphaChannelTotalRelative(const unsigned char* bytes, int length, bool total)
{
    std::lock_guard lock(m_processMutex);
    unsigned char* table = total ? m_oaProcessor.GetOAAlphaChannelTotal() : m_oaProcessor.GetOAAlphaChannelRelative();
    const unsigned size = total ? m_oaProcessor.OAAlphaChannelTotalSize() : m_oaProcessor.OAAlphaChannelRelativeSize();
    // A table longer than the processor's is refused whole. A shorter one replaces the beginning
    // and leaves the remaining bytes as they were.
    if (!bytes || !table || length <= 0 || static_cast<unsigned>(length) > size)
        return;
    std::memcpy(table, bytes, static_cast<std::size_t>(length));
    if (total)
        m_oaProcessor.SetOAAlphaChannelTotal();
    else
        m_oaProcessor.SetOAAlphaChannelRelative();
}

bool CDisplayBOA::BlendCombined(std::int32_t* target)
{
    // There is no B image until a B frame has been processed; the result is then false and the
    // target is left untouched.
    const unsigned char* bImage = m_bProcessor.GetImage();
    return bImage && target &&
           m_oaProcessor.MergeToXRGBOACombined(16, bImage, target, m_colorTable, m_oaColorMap, m_colorMask.Ptr());
}

void CDisplayBOA::Process()
{
    const CineBlock::Frame& frame = m_currentFrames[0];
    if (m_traits.needsBFrame && (!frame.data || frame.id < 0))
        return;
    const bool bFrame = ProcessBFrame();
    RenderQueued(false);
    if (!m_bProcessor.GetImage())
        return;
    // Settings changes replace the maps, the mask and the parameters under this mutex, so the
    // blend sees one consistent set. Kinds with notifyUnderLock keep it while the listeners run as
    // well.
    std::unique_lock lock(m_processMutex);
    BlendPanes();
    if (!m_traits.notifyUnderLock)
        lock.unlock();
    // The listeners follow the B frames, not the laser frames in between.
    if (bFrame)
        CDisplay::Process();
}

bool CDisplayBOA::TakeCombinedOrAlpha(OAData& frame)
{
    const oaImageInfo& info = frame.info;
    // False is returned even when a table was installed, as the result tells whether a combined
    // image was taken. With both flags set, haemoglobin wins and the total table is filled.
    if (info.flags & OA_IMAGE_ALPHA) {
        if (info.flags & (OA_IMAGE_HAEMOGLOBIN | OA_IMAGE_OXYGENATION))
            setAlphaChannelTotalRelative(frame.bits.get(), info.length, (info.flags & OA_IMAGE_HAEMOGLOBIN) != 0);
        return false;
    }
    return info.bitsPerPixel == 32 && TakeCombinedFrame(frame);
}

bool CDisplayBOA::StoreCombined(int flags, unsigned char* pixels, int length, int width, int height,
                                int bitsPerPixel)
{
    // IsPaneImage ties the length to width * height * 4, so the copy below reads no further than
    // the pixels received.
    if (bitsPerPixel != 32 || !(flags & OA_IMAGE_COMBINED) ||
        !IsPaneImage(flags, pixels, length, width, height, bitsPerPixel))
        return false;
    CopyUpsideDown(m_oaProcessor.GetOAImageColorCombined(), pixels, width, height, 4);
    return true;
}

// ---- Cine review ----

bool CDisplayBOA::ProcessFrame(int index, bool, bool remember, bool)
{
    if (remember)
        m_cineFrame = index;
    StartTiming(TIMER_PROCESS);
    // Before the image lock: the replay may take a second to come.
    const bool prepared = prepareFrame(index);
    std::lock_guard image(ImageMutex());
    ProcessBFrame();
    // When no replay was made the queue is left alone, and the B frame is blended with the laser
    // images already held.
    if (prepared)
        RenderQueued(false);
    if (!m_bProcessor.GetImage())
        return false;
    {
        std::lock_guard lock(m_processMutex);
        BlendPanes();
    }
    EndTiming(TIMER_PROCESS);
    StartTiming(TIMER_DRAW);
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        Draw(&dc);
    }
    return true;
}

bool CDisplayBOA::ProcessCineStore(int, int index, int count, int)
{
    // The first frame of a store clears what earlier images left behind, under the image lock. The
    // lock is released again before the wait for the replay.
    if (index < 1) {
        std::lock_guard image(ImageMutex());
        ClearForCineStore();
    }
    SetupCineBlocks(index, count);
    const bool prepared = prepareFrame(index);
    std::lock_guard image(ImageMutex());
    ProcessBFrame();
    if (prepared)
        RenderQueued(m_traits.storeSet);
    // Kinds with storeSet report success even without a B image.
    if (!m_bProcessor.GetImage())
        return m_traits.storeSet;
    std::lock_guard lock(m_processMutex);
    BlendPanes();
    return true;
}

int CDisplayBOA::GetFrameCount()
{
    // Review positions count timer steps, not B frames. prepareFrame turns each position into a B
    // frame index and a laser frame id.
    return m_oaCine.timerFrameCount();
}

void CDisplayBOA::AdjustCineMinMax(int& first, int& last)
{
    // Both limits come in as timer positions and go out as B frame indices.
    first = static_cast<int>(m_oaCine.bFrameIndexForTime(first));
    last = static_cast<int>(m_oaCine.bFrameIndexForTime(last));
}

void CDisplayBOA::AddCineBlock(uData kind, CineBlock* block)
{
    // The block that arrives while none is held becomes the reference of the cine record; later
    // blocks, such as those of other data kinds, do not replace it.
    if (m_cineBlocks.empty() && block)
        m_oaCine.assignBlock(block);
    CDisplayB::AddCineBlock(kind, block);
}

void CDisplayBOA::OnRemoveCineBlocks()
{
    // The cine record is detached first so that it keeps no pointer to a block that is being
    // removed.
    m_oaCine.assignBlock(nullptr);
    CDisplayB::OnRemoveCineBlocks();
}

bool CDisplayBOA::prepareFrame(int cineIndex)
{
    // -1 keeps the blocks where they are: a settings change shown on the
    // frozen frame.
    if (cineIndex < 0)
        return false;
    const unsigned b = m_oaCine.bFrameIndexForTime(cineIndex);
    if (m_cineBlocks.empty()) {
        m_currentFrames[0] = CineBlock::Frame{nullptr, -1, 0};
    } else {
        CineBlock& block = *m_cineBlocks.front().second;
        CriticalSectionLock lock(block.GetCriticalSection());
        m_currentFrames[0] = block.GetFrame(b);
    }
    const std::optional<std::int64_t> id = m_oaCine.oaFrameIDForTime(cineIndex);
    // The same laser frame can span several review positions, and its image is already in place.
    // False then means that no replay was made, although the B frame above may have changed.
    if (!id || *id == m_lastOAFrameId)
        return false;
    // The manager compares replay ids in 32 bits: the display's address,
    // truncated as when the replay callback was registered.
    const auto context = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this));
    COALink::getInstance()->replayFrame(static_cast<std::uint64_t>(*id), context);
    m_oaQueue.waitForOAFrame(*id);
    return true;
}

void CDisplayBOA::OnFrozenStateChanged()
{
    // Freezing keeps the record for review. Unfreezing empties it, so ids of the previous run are
    // not looked up for new frames.
    if (m_frozen)
        return;
    m_oaCine.reset();
    std::lock_guard image(ImageMutex());
    OnUnfrozen();
}

// ---- Settings ----

void CDisplayBOA::UpdateDisplay(bool force)
{
    ReadOwnVariables();
    prmsScanConvert before;
    // Taken before the base rebuilds the B records, so that the comparison afterwards shows
    // whether this update changed the geometry.
    m_bProcessor.GetScParams(before);
    CDisplayB::UpdateDisplay(force);

    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    prmsScanConvert sc;
    m_bProcessor.GetScParams(sc);
    const bool geometryChanged = !(sc == before);
    prmsMapB map;
    m_bProcessor.GetMapCompressionParams(map);

    prmsOA p;
    // Starts from the record in use, so fields that are not set below keep their values.
    m_oaProcessor.GetOAParams(p);
    p.m_modeId = readInt("OA Mode ID");
    p.m_probeId = m_probe ? m_probe->getId() : 0;
    GetGainVariable("B User TGC", p.m_userTgc);
    p.m_generalGain = readInt("B General gain");
    p.m_filterType = readInt("OA filterType");
    p.m_filter1 = readInt("OA Filter 1");
    p.m_filter2 = readInt("OA Filter 2");
    p.m_filter3 = readInt("OA Filter 3");
    p.m_imageWidth = m_clientRect.Width();
    p.m_imageHeight = m_clientRect.Height();
    p.m_numSamples = sc.GetNumSamples();
    p.m_samplingFreq = readInt("B Sampling Freq", 5000000);
    p.m_sensitivity = readInt("OA Sensitivity");
    p.m_fadeInToSample = readInt("OA fadeinToSample") != 0;
    p.m_minMaxRange = readInt("OA Min Max Range");
    p.m_soundVelocity = readInt("Sound Velocity");
    p.m_origin = GetPointVariable("Origin", UPoint(0, 0));
    p.m_microns = GetPointVariable("Microns", UPoint(0, 0));
    // Whole millimetres, rounded down: 45500 becomes 45.
    p.m_depthMm = readInt("B Depth") / 1000;
    p.m_focusDepth = readInt("OA Focus Depth");
    p.m_focusHeight = readInt("OA Focus Height");
    p.m_gain = readInt("OA Gain");
    p.m_colorOpacity = readInt("OA Color Opacity");
    p.m_layoutCode = m_traits.requestedImages;

    bool mapChanged = false;
    // The current id serves as the fallback, so a missing variable keeps the map chosen before.
    m_oaMapId = GetIntVariable("OA Map", m_oaMapId, m_oaMapId, &mapChanged, nullptr);

    // From here on the processors, the maps and the mask change together, and no blend under the
    // same mutex can fall between two of the steps. The variables were read before, which keeps
    // the lock short.
    std::lock_guard lock(m_processMutex);
    m_oaProcessor.SetMapCompressionParams(map);
    m_bProcessor.SetProbe(m_probe);
    m_oaProcessor.SetProbe(m_probe);
    m_oaProcessor.SetOAParams(p);
    m_oaParams = p;
    int width = 0, height = 0;
    m_oaProcessor.GetImageDimensions(width, height);
    // Set only when the size differs, since setting it drops the received images and alpha tables.
    // CalcAll follows once probe, parameters and size are all in place.
    if (width != p.m_imageWidth || height != p.m_imageHeight)
        m_oaProcessor.SetImageDimensions(p.m_imageWidth, p.m_imageHeight);
    m_oaProcessor.CalcAll();
    if (mapChanged)
        CreateMaps();
    // The mask depends on the B geometry alone, so a change of gain or map does not rebuild it
    // unless the kind asks for that on every update.
    if (force || geometryChanged || m_traits.maskOnEveryUpdate)
        CreateMask();
    m_framesSinceUpdate = -1;
}

void CDisplayBOA::CreateMaps()
{
    // Saturation and hue are fixed at 0 here; of the base's three settings only the chroma is
    // used.
    ChromaMap::Load(m_colorTable, m_chroma, 0, 0);
    // The collection falls back to its built-in map for unknown ids; an
    // unknown id keeps the map shown instead.
    if (!mapCollections::m_oaMaps.exists(m_oaMapId))
        return;
    if (const ColorMap* map = mapCollections::m_oaMaps.map(m_oaMapId))
        m_oaColorMap = *map;
}

void CDisplayBOA::CreateMask()
{
    // Here m_colorMask covers the B image area rather than a colour box, and it is built whether
    // colour is on or off. The old mask is freed first, so a failed allocation leaves none instead
    // of one with the wrong geometry.
    m_colorMask.Free();
    auto* mask = static_cast<std::uint8_t*>(m_colorMask.Alloc(static_cast<unsigned>(m_pixelCount), 0));
    if (!mask)
        return;
    prmsScanConvert b;
    m_bProcessor.GetScParams(b);
    // Works on a copy drawn in by one at the left and right, so the outermost edges of the B image
    // stay outside the mask.
    URect inner = b.m_imageRect;
    inner.left += 1;
    inner.right -= 1;
    CImgGeometry::CreateImageMask(mask, m_clientRect.Width(), m_clientRect.Height(), b.m_samplingFreq,
                                  b.m_deviationAngle, b.m_lineDensity, inner, b.m_extensionAngle, m_probe,
                                  b.m_soundVelocity, b.m_origin, b.m_microns, 255);
}
