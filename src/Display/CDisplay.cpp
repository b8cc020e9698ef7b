/*
 * Drives an image window from frame arrival to painted picture. NeedsUpdate notes the current
 * frame and pending count of up to two cine blocks, Process hands the display to its listeners,
 * and UpdateBuffers advances the blocks by the noted counts, so it belongs after NeedsUpdate.
 * Drawing copies a picture past the shared overlay's mask, while Draw adds timing text and the
 * display's own overlays. Update rereads the assigned variables to place the window and decide
 * whether it is active. A display can also live without a window, so window calls are guarded by
 * GetSafeHwnd.
 */
#include "Display/CDisplay.h"

#include "Display/COverlay.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "platform/PerformanceCounter.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"

#include <algorithm>
#include <cstdio>

// Shared by all displays and tested for null where used below: without an overlay pictures are
// copied unmasked, without mode variables the mode is -1 and the frame rate 0.
COverlay* CDisplay::m_overlay = nullptr;
bool CDisplay::m_injectMode = false;
const CModeVariableCollection* CDisplay::m_modevariables = nullptr;
const CSystemVariableCollection* CDisplay::m_systemvariables = nullptr;
platform::Handle CDisplay::m_dataready_event = nullptr;
platform::Handle CDisplay::m_drawready_event = nullptr;

namespace {

constexpr DWORD kMaskedCopy = 0xCCAA0000u;
// Posted by UpdateDisplay to the main window, whose handler must use the same number.
constexpr UINT kRefillFrozenHalf = WM_APP + 6;

bool isDopplerMode(int mode)
{
    return mode == 3 || mode == 4 || mode == 11 || mode == 14 || mode == 19;
}

// Must share no mode with isDopplerMode: UpdateDisplay tests that one first, so a mode in both
// would never reach the split rule.
bool isSplitMode(int mode)
{
    return mode == 6 || mode == 7 || mode == 9 || mode == 10;
}

CRect toCRect(const URect& rect)
{
    return CRect(rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace

// The nullptr argument selects the overload that sets default state; Init() without arguments
// sizes the window's buffers instead.
CDisplay::CDisplay() : m_imageSignal(ImageSignal::Result(), "NoName-Signal")
{
    Init(nullptr);
}

CDisplay::~CDisplay()
{
    // Also for a display that never had a window (and so no PostNcDestroy):
    // the overlay must not keep a pointer to it.
    if (m_overlay)
        m_overlay->RemoveOverlayed(this);
    // Only the lists of pointers are emptied; the blocks and overlays themselves are not deleted
    // here.
    m_cineBlocks.clear();
    m_overlays.clear();
}

// Takes over the state of another display, or sets defaults when given null. Cine blocks, bitmap
// and pixel buffer are not copied, so a copy needs its own.
void CDisplay::Init(CDisplay* other)
{
    if (other) {
        m_currentFrames[0] = other->m_currentFrames[0];
        m_currentFrames[1] = other->m_currentFrames[1];
        m_showTiming = other->m_showTiming;
        m_dropped = other->m_dropped;
        m_active = other->m_active;
        m_activeValue = other->m_activeValue;
        m_clientRect = other->m_clientRect;
        m_flip = other->m_flip;
        m_pendingFrames[0] = other->m_pendingFrames[0];
        m_pendingFrames[1] = other->m_pendingFrames[1];
        m_pixelCount = other->m_pixelCount;
        m_origin = other->m_origin;
        m_frameId = other->m_frameId;
        m_lastPrintedId = other->m_lastPrintedId;
        m_frozen = other->m_frozen;
        m_cineState = other->m_cineState;
        m_assignedVariables = other->m_assignedVariables;
        m_noDataStamp = other->m_noDataStamp;
        m_info = other->m_info;
        {
            // Locking both mutexes in one step avoids a deadlock when two displays copy each other
            // at once. The two must differ, which is why CopyInit turns away a copy from itself.
            const std::scoped_lock lock(m_overlaysMutex, other->m_overlaysMutex);
            m_overlays = other->m_overlays;
        }
        m_cineFrame = other->m_cineFrame;
        m_lineRate = other->m_lineRate;
        m_lastSweepStamp = other->m_lastSweepStamp;
        m_lineDuration = other->m_lineDuration;
        m_counterFrequency = other->m_counterFrequency;
        m_colorOn = other->m_colorOn;
        m_colorVisible = other->m_colorVisible;
        m_framesSinceUpdate = other->m_framesSinceUpdate;
    } else {
        m_currentFrames[0] = m_currentFrames[1] = CineBlock::Frame{nullptr, -1, 0};
        m_showTiming = false;
        m_dropped = 0;
        m_active = true;
        m_activeValue = 0;
        m_pendingFrames[0] = m_pendingFrames[1] = 0;
        m_pixelCount = 0;
        m_frameId = 0;
        m_lastPrintedId = 0;
        m_frozen = false;
        m_cineState = 3;
        m_noDataStamp = 0;
        {
            const std::lock_guard lock(m_overlaysMutex);
            m_overlays.clear();
        }
        m_cineFrame = -1;
        m_lineRate = -1.0;
        m_lastSweepStamp = 0;
        m_lineDuration = 0.0;
        m_counterFrequency = platform::PerformanceFrequency();
    }
    // From here on the steps apply to copies too: timings start at zero, and the slot is bound to
    // this object, not to the one copied from.
    m_firstLineStamp = m_lastLineStamp = 0;
    m_tnteePhase = 0.0;
    std::fill(std::begin(m_timings), std::end(m_timings), 0.0);
    m_cineUpdateSlot.bind(this, &CDisplay::OnCineUpdateActivate);
}

// A null or identical source leaves the state as it is and still counts as success.
bool CDisplay::CopyInit(CDisplay* other)
{
    if (other && other != this)
        Init(other);
    return true;
}

bool CDisplay::Create(const DisplayInfo& info, CAssignedVariableCollection* variables, CWnd* parent)
{
    if (m_overlay)
        m_overlay->AddOverlayed(this);
    m_info = info;
    m_assignedVariables = variables;
    // Without a parent no window is made, yet the display is registered with the overlay and ready
    // for use.
    if (!parent)
        return true;
    return CreateEx(WS_EX_TRANSPARENT, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, GetAdjustedRect(),
                    parent, static_cast<UINT>(m_info.m_type) * 16);
}

// Makes the window transparent to the mouse: hits pass to the window beneath it in the same
// thread.
LRESULT CDisplay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCHITTEST)
        return HTTRANSPARENT;
    return CWnd::WindowProc(message, wParam, lParam);
}

int CDisplay::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    Init();
    return 0;
}

void CDisplay::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Init();
}

void CDisplay::OnPaint()
{
    StartTiming(TIMER_DRAW);
    CPaintDC dc(this);
    Draw(&dc);
}

// The object deletes itself once its window is gone, so a display with a window must come from new
// and must not be deleted again by its creator.
void CDisplay::PostNcDestroy()
{
    delete this;
}

bool CDisplay::Init()
{
    // Runs on creation and on each resize, replacing bitmap and buffer, so earlier pixels are
    // lost. The buffer holds four bytes a pixel plus 16 spare: 640 x 480 takes 1228816 bytes.
    if (GetSafeHwnd()) {
        ReadClientRect(m_clientRect);
        const int width = m_clientRect.Width();
        const int height = m_clientRect.Height();
        m_imageBitmap.DeleteObject();
        m_imageBitmap.CreateBitmap(width, height, 1, 32, nullptr);
        m_imageBuffer.Alloc(static_cast<unsigned>(width * height * 4 + 16), 0);
        m_pixelCount = width * height;
    }
    m_showTiming = sysutil::GetProfileIntW(L"System", L"DisplayTiming", 0) != 0;
    StartTiming(TIMER_SENSOR);
    return true;
}

// Order matters: NeedsUpdate and UpdateBuffers look at the first two entries only. Null is
// ignored.
void CDisplay::AddCineBlock(uData kind, CineBlock* block)
{
    if (block)
        m_cineBlocks.emplace_back(kind, block);
}

bool CDisplay::NeedsUpdate()
{
    if (!m_active || m_cineBlocks.empty())
        return false;
    bool result = false;
    for (std::size_t i = 0; i < m_cineBlocks.size() && i < 2; ++i) {
        // Reset for each block, so with two blocks the second one decides the result, while both
        // frames are recorded.
        result = false;
        m_currentFrames[i] = CineBlock::Frame{nullptr, -1, 0};
        CineBlock* block = m_cineBlocks[i].second;
        if (!block)
            continue;
        // Held over both reads so that the count and the frame describe the same moment.
        CriticalSectionLock lock(block->GetCriticalSection());
        m_pendingFrames[i] = block->GetNumValidFrames();
        if (m_pendingFrames[i] < 1)
            continue;
        const CineBlock::Frame frame = block->GetCurrentFrame();
        if (frame.data && frame.id >= 0) {
            m_currentFrames[i] = frame;
            result = true;
        }
    }
    return result;
}

// Listeners run on the calling thread with the lock held, so a slow one delays whoever else needs
// that lock.
void CDisplay::Process()
{
    CriticalSectionLock lock(GetLock());
    for (IFrameListener* listener : GetConsumers())
        if (listener)
            listener->OnNewImageFrameArrive(*this);
}

bool CDisplay::UpdateBuffers()
{
    m_dropped = 0;
    for (std::size_t i = 0; i < m_cineBlocks.size() && i < 2; ++i) {
        CineBlock* block = m_cineBlocks[i].second;
        if (!block)
            continue;
        CriticalSectionLock lock(block->GetCriticalSection());
        if (block->GetNumValidFrames() < 1)
            continue;
        // Advances by the count NeedsUpdate saw, not the present one, so frames that arrived in
        // between stay for the next round. With 3 pending, the newest is used and 2 count as
        // dropped.
        block->Increment(m_pendingFrames[i]);
        if (m_pendingFrames[i] > 0)
            m_dropped = m_pendingFrames[i] - 1;
    }
    return true;
}

bool CDisplay::StartNoData()
{
    m_noDataStamp = platform::PerformanceCounter();
    return true;
}

bool CDisplay::ClearSpectrum()
{
    const std::lock_guard lock(m_overlaysMutex);
    for (COverlay* overlay : m_overlays)
        if (overlay && overlay->CanDisplay())
            overlay->ClearDisplay();
    return true;
}

// The base has no data to offer: it returns an empty record and leaves counter untouched.
CDisplayData CDisplay::GetData(uData kind, int& counter)
{
    (void)kind;
    (void)counter;
    return CDisplayData();
}

void CDisplay::MarkForRedraw()
{
    if (GetSafeHwnd())
        Invalidate();
}

// Without a window the rectangle keeps the caller's values, so it should be filled in beforehand.
void CDisplay::GetWindRect(RECT* rect)
{
    if (GetSafeHwnd())
        GetWindowRect(rect);
}

// Only the rectangle asks for write access, because SetDisplayRect changes it; Update and
// UpdateDisplay merely read the other three.
void CDisplay::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    assignments.clear();
    assignments.push_back(varAssignments{"Display Rectangle", VARTYPE_RECTANGLE, ACCESS_WRITE});
    assignments.push_back(varAssignments{"Active", VARTYPE_INTEGER, ACCESS_READ});
    assignments.push_back(varAssignments{"Frozen State", VARTYPE_INTEGER, ACCESS_READ});
    assignments.push_back(varAssignments{"Exists", VARTYPE_BOOLEAN, ACCESS_READ});
}

// Duplicates are not filtered: an overlay added twice is drawn twice, and RemoveOverlay takes out
// one entry per call. List order is drawing order, so later ones land on top.
void CDisplay::AddOverlay(COverlay* overlay)
{
    const std::lock_guard lock(m_overlaysMutex);
    m_overlays.push_back(overlay);
}

void CDisplay::RemoveOverlay(COverlay* overlay)
{
    const std::lock_guard lock(m_overlaysMutex);
    auto found = std::find(m_overlays.begin(), m_overlays.end(), overlay);
    if (found != m_overlays.end())
        m_overlays.erase(found);
}

void CDisplay::DrawWithOverlay(CDC* target, CDC* source, int xDest, int yDest, int width, int height, int xSrc,
                               int ySrc)
{
    if (!target || !source)
        return;
    // A width or height of zero or less stands for the client area's size; DrawFlipped relies on
    // this.
    if (width <= 0)
        width = m_clientRect.Width();
    if (height <= 0)
        height = m_clientRect.Height();
    // A snapshot, so that a repaint or resize of the overlay on the GUI
    // thread cannot free or rewrite the mask while this thread blits.
    const auto snapshot = m_overlay ? m_overlay->GetMaskSnapshot() : nullptr;
    if (!snapshot) {
        target->BitBlt(xDest, yDest, width, height, source, xSrc, ySrc, SRCCOPY);
        return;
    }
    // Finds the place in the mask that lies over the destination, both taken in screen
    // coordinates. With the window's left at 500, xDest 10 and the mask's origin at 400, the mask
    // is read from column 110. Without a window it is read from its corner.
    POINT at{0, 0};
    if (GetSafeHwnd()) {
        RECT window;
        GetWindowRect(&window);
        at = POINT{window.left + xDest - snapshot->origin.x, window.top + yDest - snapshot->origin.y};
    }
    target->MaskBlt(xDest, yDest, width, height, source, xSrc, ySrc, snapshot->mask, at.x, at.y, kMaskedCopy);
}

void CDisplay::CopyMask(CDisplay* display, CBitmap* overlayMask, int width, int height)
{
    if (!display || !overlayMask || !overlayMask->GetSafeHandle() || width <= 0 || height <= 0)
        return;
    // Where the given display's client corner lies within the overlay, or on the screen when there
    // is no overlay.
    POINT offset{0, 0};
    display->ClientToScreen(&offset);
    if (m_overlay) {
        POINT overlayOrigin{0, 0};
        m_overlay->ClientToScreen(&overlayOrigin);
        offset.x -= overlayOrigin.x;
        offset.y -= overlayOrigin.y;
    }
    if (width % 2)
        ++width;
    m_maskBitmap.DeleteObject();
    m_maskBitmap.CreateBitmap(width, height, 1, 1, nullptr);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    source.SelectObject(overlayMask);
    CDC copy;
    copy.CreateCompatibleDC(nullptr);
    copy.SelectObject(&m_maskBitmap);
    // The negative height mirrors the mask top to bottom. For height 480 and offset 20 reading
    // starts at row 499 and goes up to row 20.
    copy.StretchBlt(0, 0, width, height, &source, offset.x, offset.y + height - 1, width, -height, SRCCOPY);
}

// The size comes from this display, the position from the one passed in.
void CDisplay::CopyOverlayMask(CDisplay* display, CBitmap* overlayMask)
{
    CopyMask(display, overlayMask, m_clientRect.Width(), m_clientRect.Height());
}

void CDisplay::StartTiming(ETimerType timer)
{
    if (timer >= 0 && timer <= 2)
        m_timerStart[timer] = platform::PerformanceCounter();
}

void CDisplay::EndTiming(ETimerType timer)
{
    if (timer < 0 || timer > 2)
        return;
    const auto elapsed = platform::PerformanceCounter() - m_timerStart[timer];
    // Ticks become milliseconds, in doubles to keep the fraction: 50000 ticks at 10 MHz are 5.0
    // ms.
    m_timings[timer] = static_cast<double>(elapsed) * 1000.0 / static_cast<double>(platform::PerformanceFrequency());
}

double CDisplay::CalcTiming(ETimerType timer) const
{
    return timer >= 0 && timer <= 2 ? m_timings[timer] : 0.0;
}

// Builds the timing text and reports whether the display lags. The total is the larger of
// processing and drawing, not their sum. At 30 frames/s the period is 33.3 ms, so a total of 35 ms
// sets late, as does a single dropped frame.
std::wstring CDisplay::TimingText(const CRect& update, bool& late)
{
    const int rate = m_modevariables ? m_modevariables->GetFrameRate() : 0;
    const int acquisition = rate != 0 ? 1000 / rate : 0;
    const double processing = CalcTiming(TIMER_PROCESS);
    const double drawing = CalcTiming(TIMER_DRAW);
    const double total = std::max(processing, drawing);
    char text[256];
    std::snprintf(text, sizeof text,
                  "(Prc)%6.1fms\n(Drw)%6.1fms\n(Tot)%6.1fms\n(Acq)%5dms\n(ID)%5d\n%d, %d, %d, %d\n(Dropped)%d",
                  processing, drawing, total, acquisition, m_frameId, static_cast<int>(update.left),
                  static_cast<int>(update.top), update.Width(), update.Height(), m_dropped);
    m_lastPrintedId = m_frameId;
    const double period = rate != 0 ? 1000.0 / rate : 0.0;
    late = total > period || m_dropped > 0;
    // Widening byte by byte works because the format yields plain ASCII.
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

void CDisplay::Draw(CDC* dc)
{
    // Stops the timer before the text is built, so that TimingText reads this draw's figure rather
    // than the previous one.
    EndTiming(TIMER_DRAW);
    if (!dc)
        return;
    if (m_showTiming) {
        CRect update;
        GetUpdateRect(&update, false);
        bool late = false;
        const std::wstring text = TimingText(update, late);
        CFont font;
        font.CreatePointFont(80, L"Courier New");
        CFont* previous = dc->SelectObject(&font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(late ? RGB(255, 0, 0) : RGB(255, 255, 255));
        CRect area = m_clientRect;
        area.left += 10;
        area.top += 10;
        dc->DrawText(text, area);
        // The old font goes back before the local one is destroyed; a GDI font must not be deleted
        // while selected.
        dc->SelectObject(previous);
    }
    // Held through the loop, so once RemoveOverlay has returned on another thread, no drawing here
    // still uses that overlay.
    const std::lock_guard lock(m_overlaysMutex);
    for (std::size_t i = 0; i < m_overlays.size(); ++i)
        if (m_overlays[i] && m_overlays[i]->CanDisplay())
            m_overlays[i]->DrawDisplay(dc);
}

// The flags are only ever raised, never cleared, so a caller can pass the same ones through
// several reads and test them once at the end. Either may be null.
CRect CDisplay::GetCRectVariable(const char* id, const CRect& defaultValue, const CRect& previous, bool* changed1,
                                 bool* changed2) const
{
    const URect fallback(defaultValue.left, defaultValue.top, defaultValue.right, defaultValue.bottom);
    const CRect value = toCRect(GetRectVariable(id, fallback));
    if (!(value == previous)) {
        if (changed1)
            *changed1 = true;
        if (changed2)
            *changed2 = true;
    }
    return value;
}

// Only the right edge moves, until the width is a multiple of 4: left 10 and right 111 become 10
// and 114.
void CDisplay::GetDisplayRect(CRect& rect) const
{
    rect = toCRect(GetRectVariable("Display Rectangle", URect()));
    // Whole 32-bit words per row.
    while ((rect.right - rect.left) % 4 != 0)
        ++rect.right;
}

CRect CDisplay::GetAdjustedRect() const
{
    CRect rect;
    GetDisplayRect(rect);
    rect.OffsetRect(m_origin.x, m_origin.y);
    return rect;
}

// Stores the rectangle without m_origin, which GetAdjustedRect adds on reading. The window is not
// moved here; UpdatePosition does that.
void CDisplay::SetDisplayRect(const CRect& rect)
{
    if (!m_assignedVariables)
        return;
    CVariable<URect>* variable = m_assignedVariables->WriteRect("Display Rectangle");
    if (!variable)
        return;
    VariableChangeSet changed;
    variable->SetValue(URect(rect.left, rect.top, rect.right, rect.bottom), changed);
}

void CDisplay::UpdatePosition()
{
    if (!GetSafeHwnd())
        return;
    const CRect wanted = GetAdjustedRect();
    CRect window;
    GetWindowRect(&window);
    // GetWindowRect gives screen coordinates, while a child is placed in its parent's client
    // coordinates. With the parent's origin at (200, 100), a window at (250, 130) becomes (50,
    // 30), which can be compared with the wanted place.
    if (GetParent()) {
        POINT origin{0, 0};
        GetParent()->ClientToScreen(&origin);
        window.OffsetRect(-origin.x, -origin.y);
    }
    // Moving only on a difference spares needless repaints and, through OnSize, new buffers.
    if (!(window == wanted))
        MoveWindow(wanted.left, wanted.top, wanted.Width(), wanted.Height(), true);
}

// Takes the number after the last blank and makes it zero-based: "B 2" gives 1. An id without a
// number gives -1.
int CDisplay::GetDisplayIndex() const
{
    const std::string& id = m_info.m_id;
    const auto blank = id.find_last_of(' ');
    const std::string number = blank == std::string::npos ? id : id.substr(blank + 1);
    return std::atoi(number.c_str()) - 1;
}

// Without mode variables the result is -1, which is in neither mode list, so UpdateDisplay treats
// the display as active.
imagingMode CDisplay::GetImagingMode() const
{
    return m_modevariables ? m_modevariables->GetModeID() : imagingMode(-1);
}

bool CDisplay::IsVariableAssigned(const CVariableBase* variable) const
{
    return m_assignedVariables && m_assignedVariables->IsVariableAssigned(variable);
}

bool CDisplay::IsImageFrozen() const
{
    return m_systemvariables && m_systemvariables->GetFreeze();
}

void CDisplay::Update(bool reposition)
{
    // A display that does not exist keeps its position and state untouched.
    if (!GetBoolVariable("Exists", false, false, nullptr))
        return;
    if (reposition)
        UpdatePosition();
    UpdateDisplay(reposition);
}

void CDisplay::UpdateDisplay(bool reposition)
{
    const bool frozen = GetIntVariable("Frozen State", 0, 0, nullptr, nullptr) == 1;
    // The new state is stored before the call, so OnFrozenStateChanged already sees it, and it
    // runs only on a real change.
    if (std::exchange(m_frozen, frozen) != frozen)
        OnFrozenStateChanged();
    m_activeValue = GetIntVariable("Active", 0, 0, nullptr, nullptr);
    const int mode = GetImagingMode();
    if (isDopplerMode(mode)) {
        const bool bImage = m_info.m_type == DISPLAY_B || m_info.m_type == DISPLAY_COMPOUND;
        // An "Active" value of 0 leaves just the B or compound image running, 1 just the other
        // displays, and 2 both.
        m_active = bImage ? m_activeValue != 1 : m_activeValue != 0;
    } else if (isSplitMode(mode)) {
        m_active = GetDisplayIndex() == m_activeValue;
        // The chosen half has no frames while the system is frozen, so none will arrive by
        // themselves. The message is posted, not sent, so this update finishes without waiting for
        // the main window.
        if (m_active && !reposition && IsImageFrozen() && GetFrameCount() == 0) {
            if (CWnd* main = AfxGetMainWnd())
                main->PostMessage(kRefillFrozenHalf, 0, 0);
        }
    } else {
        m_active = true;
    }
}

// Receivers get the live buffer, not a copy; Init() allocates it anew on a resize, so the pointer
// must not be kept.
void CDisplay::OnCineUpdateActivate()
{
    m_imageSignal(m_imageBuffer.Ptr(), m_clientRect.Width(), m_clientRect.Height(), m_flip);
}

void CDisplay::ConnectToCineUpdateSlot(CineUpdateSignal* signal)
{
    if (signal)
        m_cineUpdateSlot.connect(signal);
}

void CDisplay::DisconnectToCineUpdateSlot()
{
    m_cineUpdateSlot.disconnectAll();
}

CRect CDisplay::FlippedSource(int w, int h) const
{
    // left, top: the origin; right, bottom: the signed extents.
    CRect source(0, 0, w, h);
    // Starting at the last column with a negative extent mirrors the picture: width 640 gives 639
    // and -640. Bit 2 does the same for rows, and both may be set.
    if (m_flip & 1)
        source = CRect(w - 1, source.top, -w, source.bottom);
    if (m_flip & 2)
        source = CRect(source.left, h - 1, source.right, -h);
    return source;
}

// Mirrors the picture into the flip bitmap first, because the masked copy cannot mirror and the
// mask must stay upright. That bitmap must cover the client area and differ from image, as both
// are selected at the same time. Without flip bits the image is drawn directly and flip is not
// touched.
void CDisplay::DrawFlipped(CDC* dc, CBitmap& image, CBitmap& flip, int xDest)
{
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    CDC source;
    source.CreateCompatibleDC(dc);
    source.SelectObject(&image);
    if (!(m_flip & 3)) {
        DrawWithOverlay(dc, &source, xDest, 0, 0, 0, 0, 0);
        return;
    }
    const CRect src = FlippedSource(w, h);
    CDC flipped;
    flipped.CreateCompatibleDC(dc);
    flipped.SelectObject(&flip);
    flipped.StretchBlt(0, 0, w, h, &source, src.left, src.top, src.right, src.bottom, SRCCOPY);
    DrawWithOverlay(dc, &flipped, xDest, 0, 0, 0, 0, 0);
}
