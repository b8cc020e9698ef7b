/*
 * Builds the displays from the descriptions in an XML file and drives them with two worker
 * threads. The processing thread waits for the data-ready event, processes the displays that need
 * it and then sets the draw-ready event, which wakes the drawing thread. Initialize reads the
 * descriptions and creates the two pass mutexes, so it comes before Create, which keeps displays
 * whose description still exists and makes the others. One event pauses both threads, and
 * Terminate joins them before it closes the events they wait on.
 */
#include "Display/CDisplayCollection.h"

#include "Display/COverlay.h"
#include "Display/DisplayFactory.h"
#include "Display/IDisplayCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "optoacoustic/Optoacoustic.h"
#include "platform/NamedObjects.h"
#include "platform/WorkerThread.h"
#include "platform/gui/CClientDC.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "widgets/CMutexLock.h"
#include "widgets/CMutexLockMultiple.h"

#include <map>
#include <mutex>
#include <new>

namespace named = platform::named;

namespace {

constexpr const char* kSource = "src/Display/DisplayCollection";
constexpr int kSettingsFolder = 1;
// A paused thread looks at the unpause event this long before it gives up the pass.
constexpr int kUnpauseLookMs = 1;

// Returns the log helper itself, so that the caller can go on with a format and its arguments.
kvzLogger::kvzLogHelper logError(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(kSource, function, line, kvzLogger::LOG_ERROR, 0);
}

// An empty bound is replaced, not widened. Otherwise an empty rectangle at 0,0 joined with one
// starting at 100,50 would give a bound that starts at 0,0.
void unite(CRect& bound, const CRect& rect)
{
    if (bound.IsRectEmpty()) {
        bound = rect;
        return;
    }
    bound.left = std::min(bound.left, rect.left);
    bound.top = std::min(bound.top, rect.top);
    bound.right = std::max(bound.right, rect.right);
    bound.bottom = std::max(bound.bottom, rect.bottom);
}

// Imaging modes by number, as the mode variables hold them.
enum Mode : int {
    kModeM = 1,
    kModePW = 3,
    kModeTriplex = 4,
    kModeDualB = 6,
    kModeQuadB = 7,
    kModeCompound = 8,
    kModeDualColor = 9,
    kModeDualCompound = 10,
    kModeCW = 11,
    kModeColorSplit = 12,
    kModeTriplexCW = 14,
    kModeColorM = 15,
    kModeAnatomicalM = 17,
    kModeVectorDoppler = 19,
};

// The variable that selects the active image of a multi-image or Doppler layout.
const char* activeVariable(int mode)
{
    // Modes without such a variable give null, which GetActiveDisplay turns into index 0.
    switch (mode) {
    case kModePW: return "pw-mode";
    case kModeTriplex: return "triplex-mode";
    case kModeDualB:
    case kModeDualColor:
    case kModeDualCompound: return "bb-live";
    case kModeQuadB: return "4b-live";
    case kModeCW: return "cw-mode";
    case kModeTriplexCW: return "cw color-mode";
    case kModeVectorDoppler: return "vecdop-mode";
    default: return nullptr;
    }
}

// The type of display to look for in a mode. Modes that are not listed, the dual and quad B
// layouts among them, look for a B display.
EDisplayType hostType(int mode)
{
    switch (mode) {
    case kModeM:
    case kModeColorM:
    case kModeAnatomicalM: return DISPLAY_M;
    case kModePW:
    case kModeTriplex:
    case kModeCW:
    case kModeTriplexCW: return DISPLAY_SPECTRUM;
    case kModeCompound: return DISPLAY_COMPOUND;
    case kModeVectorDoppler: return DISPLAY_VECTOR_DOPPLER;
    default: return DISPLAY_B;
    }
}

// In these modes the type alone does not settle the host: GetHostDisplay also asks for the active
// display.
bool hostMustBeActive(int mode)
{
    return mode == kModeDualB || mode == kModeQuadB || mode == kModeDualColor || mode == kModeDualCompound ||
           mode == kModeColorSplit;
}

} // namespace

CDisplayCollection* CDisplayCollection::_displayCollectionSingleton = nullptr;

// Made on first use, which also starts both threads. If the allocation fails the result is null,
// and the next call tries again.
CDisplayCollection* CDisplayCollection::GetInstance()
{
    if (!_displayCollectionSingleton)
        _displayCollectionSingleton = new (std::nothrow) CDisplayCollection();
    return _displayCollectionSingleton;
}

// Clearing the pointer lets a later GetInstance build a new collection.
void CDisplayCollection::DestroyInstance()
{
    delete _displayCollectionSingleton;
    _displayCollectionSingleton = nullptr;
}

// The events are created before the threads are resumed, because RunThread copies its two handles
// once, at its start.
CDisplayCollection::CDisplayCollection()
    : m_baseOverlay(new COverlay())
{
    Optoacoustic::initCallbacks();
    m_terminateEvent = named::createEvent(L"Terminate Displays", true, false);
    m_unpauseEvent = named::createEvent(L"Unpause Displays", true, true);
    CDisplay::m_dataready_event = named::createEvent(nullptr, false, false);
    CDisplay::m_drawready_event = named::createEvent(nullptr, false, false);
    m_processThread = std::make_unique<platform::WorkerThread>([this] { return InvokeDisplayProcessing(this); },
                                                               platform::WorkerThread::kPriorityHighest);
    m_drawThread = std::make_unique<platform::WorkerThread>([this] { return InvokeDisplayDrawing(this); },
                                                            platform::WorkerThread::kPriorityHighest);
    m_processThread->resume();
    m_drawThread->resume();
}

CDisplayCollection::~CDisplayCollection()
{
    // Threads left running would use what is freed below.
    if (m_processThread || m_drawThread)
        Terminate();
    RemoveAll();
    Optoacoustic::resetCallbacks();
    DestroyWnd()(m_baseOverlay);
    m_baseOverlay = nullptr;
}

void CDisplayCollection::Initialize()
{
    Optoacoustic::init();
    CDisplay::SetOverlay(m_baseOverlay);

    // The displays are bound to the descriptions about to be replaced.
    m_displays.clear();
    const std::wstring path = kvzPath::getPath(kSettingsFolder, L"displays.xml");
    std::vector<Description> read;
    kvzXMLFile file;
    if (file.open(path, false)) {
        // Three of the sources share the mode variables; only the system source has a collection
        // of its own.
        CAssignedVariableCollection::SourceMap sources;
        sources[SOURCE_IMAGING] = CDisplay::m_modevariables;
        sources[SOURCE_GUI] = CDisplay::m_modevariables;
        sources[SOURCE_MAP] = CDisplay::m_modevariables;
        sources[SOURCE_SYSTEM] = CDisplay::m_systemvariables;
        for (kvzXMLNode node = file.getRootElement().getFirstChild(); node.isValid(); node.switchToNextElement()) {
            Description description;
            description.info.Load(node);
            // Held by pointer so that the collection stays at one address when the description is
            // moved. Create hands that address to the displays.
            description.bindings = std::make_unique<CAssignedVariableCollection>();
            description.bindings->Initialize(node, sources);
            read.push_back(std::move(description));
        }
        file.close();
    } else {
        logError("CDisplayCollection::Initialize", __LINE__)(L"Cannot read the display descriptions of %s",
                                                              path.c_str());
    }
    // Also reached when the file could not be opened. The list is then empty, and Create makes no
    // displays.
    m_descriptions = std::move(read);

    // RunThread takes mutex 0 for a processing pass and mutex 1 for a drawing pass; PauseThread
    // takes both.
    m_mutexes[0].Create(nullptr, 0, L"Process");
    m_mutexes[1].Create(nullptr, 0, L"Draw");
}

// A description without bindings, or without an "Exists" variable, counts as not existing.
bool CDisplayCollection::Exists(const Description& description)
{
    const CVariable<bool>* exists = description.bindings ? description.bindings->ReadBoolean("Exists") : nullptr;
    return exists && exists->GetValue();
}

// The pointer leads into m_descriptions and is good only until Initialize or RemoveAll replaces
// that list.
const CDisplayCollection::Description* CDisplayCollection::FindDescription(const std::string& id) const
{
    for (const Description& description : m_descriptions)
        if (description.info.m_id == id)
            return &description;
    return nullptr;
}

// Brings the displays in line with the descriptions that exist now, in the order of the
// descriptions. Kept displays are only repositioned, new ones are made, and the overlay is then
// sized to cover them all. The result is false when no display is left.
bool CDisplayCollection::Create(const CModeVariableCollection& modeVariables, CWnd* parent, bool removeCine)
{
    const CPoint origin = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
    POINT parentOrigin{0, 0};
    if (parent)
        parent->ClientToScreen(&parentOrigin);

    // Collected in screen coordinates, as GetWindowRect gives them. A left edge of 100 with a
    // system origin of 20 and the parent at 300 becomes 420.
    CRect bound;
    if (modeVariables.FindVariable("b-rectangle b", true)) {
        bound = CRect(modeVariables.GetRectVariable("b-rectangle b", URect()).ToRect());
        bound.OffsetRect(origin.x + parentOrigin.x, origin.y + parentOrigin.y);
    }

    std::map<std::string, DisplayPtr> keep;
    for (DisplayPtr& display : m_displays) {
        if (!display)
            continue;
        const Description* description = FindDescription(display->GetID());
        if (description && Exists(*description))
            keep[display->GetID()] = std::move(display);
    }
    // Destroys the displays whose description is gone. The ones to keep were moved out above, so
    // their places here are empty.
    m_displays.clear();

    for (Description& description : m_descriptions) {
        if (!Exists(description))
            continue;
        DisplayPtr display;
        auto kept = keep.find(description.info.m_id);
        if (kept != keep.end()) {
            display = std::move(kept->second);
            keep.erase(kept);
            // The origin is set first, since UpdatePosition comes after it to place the window.
            display->SetOrigin(origin.x, origin.y);
            if (removeCine)
                display->RemoveCineBlocks();
            display->UpdatePosition();
        } else {
            display = DisplayFactory::CreateDisplayObject(description.info.m_type);
            if (!display)
                continue;
            display->SetOrigin(origin.x, origin.y);
            // The permissions are set before the display gets the bindings in its Create, and only
            // when the bindings ask for them.
            if (description.bindings->NeedsPermissions()) {
                std::vector<varAssignments> assignments;
                display->GetVariablesToAssign(assignments);
                // The display writes its rectangle and places its window by
                // it too: a second, read declaration leaves it unrestricted.
                assignments.push_back(varAssignments{"Display Rectangle", VARTYPE_RECTANGLE, ACCESS_READ});
                description.bindings->SetPermissions(assignments);
            }
            display->Create(description.info, description.bindings.get(), parent);
            // Called for new displays only; a kept display was reported when it was made.
            if (m_createDisplayCallback)
                m_createDisplayCallback(display.get());
        }
        // A display without a window adds nothing to the overlay's bound.
        if (display->GetSafeHwnd()) {
            CRect window;
            display->GetWindowRect(&window);
            unite(bound, window);
        }
        m_displays.push_back(std::move(display));
    }

    // Back from screen to the parent's coordinates, which a child window is placed by: with the
    // parent at 300, 420 becomes 120.
    bound.OffsetRect(-parentOrigin.x, -parentOrigin.y);
    MoveOverlay(bound, parent);
    keep.clear();

    // Runs once the list is complete and covers kept displays as well as new ones.
    for (DisplayPtr& display : m_displays)
        display->CopyConsumers(*this);
    return !m_displays.empty();
}

// Moves an existing overlay window without a repaint, or creates it as a child of the parent. With
// neither a window nor a parent, nothing happens.
void CDisplayCollection::MoveOverlay(CRect bound, CWnd* parent)
{
    if (m_baseOverlay->GetSafeHwnd())
        m_baseOverlay->MoveWindow(bound.left, bound.top, bound.Width(), bound.Height(), false);
    else if (parent)
        m_baseOverlay->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent, bound, 0);
}

void CDisplayCollection::AddDisplay(DisplayPtr display)
{
    if (display)
        m_displays.push_back(std::move(display));
}

void CDisplayCollection::RemoveAll()
{
    CDisplay::SetOverlay(nullptr);
    // The displays go before the descriptions, because they were created with pointers to the
    // bindings held there.
    m_displays.clear();
    m_descriptions.clear();
    DestroyWnd()(m_baseOverlay);
    m_baseOverlay = nullptr;
}

void CDisplayCollection::RestoreZOrder()
{
    // To the top of the z-order in turn, nothing moved, sized, activated or redrawn.
    if (m_baseOverlay && m_baseOverlay->GetSafeHwnd())
        m_baseOverlay->BringWindowToTop();
    // Each window goes above the one before, so the last display ends uppermost and the overlay,
    // raised first, ends below them all.
    for (DisplayPtr& display : m_displays)
        if (display && display->GetSafeHwnd())
            display->BringWindowToTop();
}

// The swap leaves the former callback in the argument, which is returned so that the caller can
// put it back later.
CDisplayCollection::CreateDisplayCallback CDisplayCollection::SetCreateDisplayCallback(CreateDisplayCallback callback)
{
    std::swap(callback, m_createDisplayCallback);
    return callback;
}

CDisplay* CDisplayCollection::GetAt(int index) const
{
    return index >= 0 && index < GetSize() ? m_displays[static_cast<std::size_t>(index)].get() : nullptr;
}

CDisplay* CDisplayCollection::FindIndex(EDisplayType type, int index) const
{
    for (const DisplayPtr& display : m_displays)
        if (display && display->GetDisplayType() == type && display->GetDisplayIndex() == index)
            return display.get();
    return nullptr;
}

// The first display's rectangle replaces what the caller passed in, and the others widen it. With
// no displays, rect stays as it was and the result is still true.
bool CDisplayCollection::GetBoundRect(CRect& rect) const
{
    for (std::size_t i = 0; i < m_displays.size(); ++i) {
        CRect displayRect;
        m_displays[i]->GetDisplayRect(displayRect);
        if (i == 0)
            rect = displayRect;
        else
            unite(rect, displayRect);
    }
    return true;
}

// Negative values all become -1, so -5 gives -1. A mode without a selecting variable has index 0.
int CDisplayCollection::GetActiveDisplay(const CModeVariableCollection& modeVariables) const
{
    const char* variable = activeVariable(static_cast<int>(modeVariables.GetModeID()));
    if (!variable)
        return 0;
    const int value = modeVariables.GetIntVariable(variable, 0);
    return value < 0 ? -1 : value;
}

// The first display of the mode's type, or the first active one in layouts where that is required;
// null when none fits.
CDisplay* CDisplayCollection::GetHostDisplay(const CModeVariableCollection& modeVariables) const
{
    const int mode = static_cast<int>(modeVariables.GetModeID());
    const EDisplayType wanted = hostType(mode);
    for (const DisplayPtr& display : m_displays) {
        if (!display || display->GetDisplayType() != wanted)
            continue;
        if (!hostMustBeActive(mode) || display->IsActive())
            return display.get();
    }
    return nullptr;
}

// An index outside the list gives default data and leaves the counter untouched.
CDisplayData CDisplayCollection::GetData(uData kind, int& counter, int index) const
{
    CDisplay* display = GetAt(index);
    return display ? display->GetData(kind, counter) : CDisplayData();
}

platform::Handle CDisplayCollection::GetDataReadyEventHandle()
{
    return CDisplay::m_dataready_event;
}

void CDisplayCollection::EraseMemory(bool activeOnly)
{
    for (DisplayPtr& display : m_displays) {
        if (!display || (activeOnly && !display->IsActive()))
            continue;
        display->ClearCineBlocks();
        display->ClearSpectrum();
    }
}

void CDisplayCollection::ResetDoppler()
{
    for (DisplayPtr& display : m_displays)
        if (display)
            display->ResetDoppler();
}

void CDisplayCollection::ToggleSpectrumTrace()
{
    for (DisplayPtr& display : m_displays)
        if (display)
            display->ToggleTrace();
}

// Only the first display receives the image; the result is false when there is none.
bool CDisplayCollection::InjectImage(unsigned char* image, int width, int height)
{
    return !m_displays.empty() && m_displays.front() && m_displays.front()->InjectImage(image, width, height);
}

// One processing pass. Displays that need no update are skipped completely, so neither their
// buffers nor their secondary images are touched.
bool CDisplayCollection::ProcessDisplays()
{
    for (DisplayPtr& display : m_displays) {
        if (!display || !display->NeedsUpdate())
            continue;
        display->StartTiming(CDisplay::TIMER_PROCESS);
        {
            // The block limits this lock to Process. It is released before the buffers are updated
            // and the secondary images are sent.
            const auto image = display->LockImageForPass();
            display->Process();
        }
        display->EndTiming(CDisplay::TIMER_PROCESS);
        display->UpdateBuffers();
        display->SendSecondaryImages(false);
    }
    return true;
}

bool CDisplayCollection::DrawDisplays()
{
    for (DisplayPtr& display : m_displays) {
        if (!display || !display->GetSafeHwnd())
            continue;
        display->StartTiming(CDisplay::TIMER_DRAW);
        // Unlike in ProcessDisplays, this lock lasts to the end of the loop body and so covers the
        // whole drawing. It is declared before the device context and therefore released after it.
        const auto image = display->LockImageForPass();
        CClientDC dc(display.get());
        display->Draw(&dc);
    }
    // Counts passes, not drawn displays: it also goes up when no display has a window.
    m_drawPasses.fetch_add(1);
    return true;
}

// The position matters: RunThread takes index 1 as work to do and anything else as the end.
void CDisplayCollection::GetEventHandles(platform::Handle out[2], bool drawing) const
{
    out[0] = m_terminateEvent;
    out[1] = drawing ? CDisplay::m_drawready_event : CDisplay::m_dataready_event;
}

unsigned CDisplayCollection::InvokeDisplayProcessing(void* collection)
{
    return static_cast<CDisplayCollection*>(collection)->RunThread(false);
}

unsigned CDisplayCollection::InvokeDisplayDrawing(void* collection)
{
    return static_cast<CDisplayCollection*>(collection)->RunThread(true);
}

unsigned CDisplayCollection::RunThread(bool drawing)
{
    platform::Handle handles[2];
    GetEventHandles(handles, drawing);
    CCustomMutex& mutex = m_mutexes[drawing ? 1 : 0];
    // Only the second handle continues the loop. The terminate event, or a wait that fails, ends
    // the thread.
    while (named::waitForAny(handles, 2, named::kInfinite) == named::kWaitObject0 + 1) {
        // Held from the look at the unpause event to the end of the pass, which is what lets
        // PauseThread wait for a running pass.
        CMutexLock lock(mutex);
        if (named::waitForOne(m_unpauseEvent, kUnpauseLookMs) != named::kWaitObject0)
            continue; // paused: the wake-up is spent
        if (drawing) {
            DrawDisplays();
        } else {
            ProcessDisplays();
            // Set once after all displays are processed, even if none needed an update. A paused
            // pass does not get here, so it does not wake the drawing thread either.
            named::setEvent(CDisplay::m_drawready_event);
        }
    }
    return 0;
}

// Getting both mutexes means that neither thread is inside a pass. As each thread looks at the
// event under its own mutex, no new pass starts after this until UnpauseThread.
bool CDisplayCollection::PauseThread()
{
    CCustomMutex* both[] = {&m_mutexes[0], &m_mutexes[1]};
    CMutexLockMultiple lock(2, both);
    return named::resetEvent(m_unpauseEvent);
}

// Wake-ups spent during the pause are not made up for: processing goes on with the next data-ready
// event.
bool CDisplayCollection::UnpauseThread()
{
    return named::setEvent(m_unpauseEvent);
}

// Ends both threads and then closes the events. The destructor calls this only while a thread
// object is left, so an earlier call is not repeated.
void CDisplayCollection::Terminate()
{
    Optoacoustic::destroy();
    named::setEvent(m_terminateEvent);
    named::setEvent(m_unpauseEvent);
    const struct {
        std::unique_ptr<platform::WorkerThread>& thread;
        const wchar_t* text;
    } threads[] = {{m_processThread, L"Terminating the processing thread..."},
                   {m_drawThread, L"Terminating the drawing thread..."}};
    for (const auto& [thread, text] : threads) {
        if (!thread)
            continue;
        // The first join is limited in time so that a slow thread gets logged. The second follows
        // because the thread must have ended before its events are closed.
        if (!thread->join(m_terminateWaitMs)) {
            logError("CDisplayCollection::Terminate", __LINE__)(text);
            thread->join(-1);
        }
        thread.reset();
    }
    // Comes after both joins, since the threads wait on these handles. Two of them are static
    // members of CDisplay, so they are set to null as well and do not keep a closed handle.
    for (platform::Handle* event : {&CDisplay::m_dataready_event, &CDisplay::m_drawready_event, &m_terminateEvent,
                                    &m_unpauseEvent}) {
        named::closeHandle(*event);
        *event = nullptr;
    }
}

// The flag has its own lock instead of the pass mutexes, so it can be set and read while a pass is
// running.
void CDisplayCollection::SetUpdateStatus(bool needsUpdate)
{
    CriticalSectionLock lock(m_updateLock);
    m_needsUpdate = needsUpdate;
}

bool CDisplayCollection::NeedsUpdate() const
{
    CriticalSectionLock lock(m_updateLock);
    return m_needsUpdate;
}

// The listener goes to the collection, which hands its listeners to the displays in Create. If
// there is no collection yet, this call makes one.
void IDisplayCollection::AddFrameListener(IFrameListener* listener)
{
    if (CDisplayCollection* collection = CDisplayCollection::GetInstance())
        collection->AddConsumer(listener);
}

void IDisplayCollection::RemoveFrameListener(IFrameListener* listener)
{
    CDisplayCollection* collection = CDisplayCollection::GetInstance();
    if (!collection)
        return;
    // Removed from the displays as well, because Create has them copy the collection's listeners;
    // the collection's own list is not the only one that holds it.
    collection->RemoveConsumer(listener);
    for (int i = 0; i < collection->GetSize(); ++i)
        if (CDisplay* display = collection->GetAt(i))
            display->RemoveConsumer(listener);
}
