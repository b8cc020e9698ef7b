#include "lumbo/Displays.h"

#include "Presets/CModeVariableCollection.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "lumbo/CDisplayB.h"
#include "lumbo/CDisplayBX.h"
#include "lumbo/CDisplayM.h"
#include "lumbo/CDisplaySpectrum.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/ImageGeometry.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "sysutil/kvzPath.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

namespace lumbo {

Displays::Displays() : m_lock(kvzMutex::mtx_create()) {}

Displays::~Displays()
{
    // The displays point into the descriptions' bindings: they go first.
    RemoveAll();
    kvzMutex::mtx_close(m_lock);
}

bool Displays::Load()
{
    RemoveAll();
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"displays.xml"), true))
        return true;
    const CVariableCollection* modes = LumboState::Get().modeVariables.get();
    const CAssignedVariableCollection::SourceMap sources{
        {SOURCE_IMAGING, modes}, {SOURCE_MAP, modes}, {SOURCE_GUI, modes}};
    for (kvzXMLNode node = file.getRootElement().getFirstChild(); node.isValid(); node = node.getNextElement()) {
        Description entry;
        entry.info.Load(node);
        entry.variables = std::make_unique<CAssignedVariableCollection>();
        entry.variables->Initialize(node, sources);
        m_descriptions.push_back(std::move(entry));
    }
    return true;
}

std::unique_ptr<CDisplay> Displays::Make(EDisplayType kind)
{
    switch (kind) {
    case DISPLAY_B:
    case DISPLAY_LIVE_3D:
        return std::make_unique<CDisplayB>();
    case DISPLAY_M:
        return std::make_unique<CDisplayM>();
    case DISPLAY_COMPOUND:
        return std::make_unique<CDisplayBX>();
    case DISPLAY_SPECTRUM:
        return std::make_unique<CDisplaySpectrum>(); // takes the SDK's Doppler audio itself
    default:
        return nullptr;
    }
}

bool Displays::CanMake(EDisplayType kind)
{
    return kind == DISPLAY_B || kind == DISPLAY_LIVE_3D || kind == DISPLAY_M || kind == DISPLAY_COMPOUND ||
           kind == DISPLAY_SPECTRUM;
}

std::vector<Displays::Given> Displays::GivenByCaller() const
{
    std::vector<Given> given;
    for (std::size_t i = 0; i < m_displays.size() && i < m_madeFrom.size(); ++i) {
        Given g{m_madeFrom[i], 0, 0, m_displays[i]->GetCallback()};
        m_displays[i]->GetDimensions(&g.width, &g.height);
        given.push_back(g);
    }
    return given;
}

namespace {

// The compound modes: their compound display takes the B frames that a B
// display takes in the others.
bool isCompoundMode(int imagingMode)
{
    return imagingMode == LUMBO_MODE_COMPOUND || imagingMode == LUMBO_MODE_DUAL_COMPOUND;
}

} // namespace

bool Displays::Create(int imagingMode, const KvzProbe* probe, const std::vector<Given>* given)
{
    // The processor thread may be in a pass over the old displays.
    Lock(true);
    // What the caller gave a display (its size, its callback) stays with
    // the display its description makes again: a program sizes a display
    // once, not after every change of mode.
    const std::vector<Given> kept = given ? *given : GivenByCaller();
    DestroyDisplays();
    for (Description& entry : m_descriptions) {
        const CVariable<bool>* exists = entry.variables->ReadBoolean("Exists");
        if (!exists || !exists->GetValue())
            continue;
        // A B display beside the compound one would never be given a frame.
        if (entry.info.m_type == DISPLAY_B && isCompoundMode(imagingMode))
            continue;
        std::unique_ptr<CDisplay> display = Make(entry.info.m_type);
        if (!display)
            continue;
        display->Initialize(entry.info, probe, entry.variables.get());
        display->SetHoldBack(&m_telling, &m_heldBack);
        for (const Given& k : kept) {
            if (k.description != &entry)
                continue;
            if (k.width > 0 && k.height > 0)
                display->SetDimensions(k.width, k.height);
            display->SetCallback(k.callback.first, k.callback.second);
        }
        m_displays.push_back(std::move(display));
        m_madeFrom.push_back(&entry);
    }
    const bool any = !m_displays.empty();
    // New displays lay themselves out for the variables as they stand.
    m_heldBack = false;
    Unlock();
    return any;
}

bool Displays::Process()
{
    if (m_heldBack)
        return true;
    for (const auto& display : m_displays)
        display->TellHeldPicture();
    // A strip beside the picture draws its depths on the picture's rows,
    // whatever either was last sized or aimed to.
    for (const auto& picture : m_displays)
        for (const auto& strip : m_displays)
            if (strip != picture)
                strip->FollowDepthRows(*picture);
    bool shown = false;
    for (const auto& display : m_displays)
        shown = display->ProcessNext() || shown;
    if (shown) {
        ++m_framesShown;
        if (m_firstShownSinceMark == 0)
            m_firstShownSinceMark = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    return true;
}

std::optional<std::chrono::steady_clock::time_point> Displays::FirstShownSinceMark() const
{
    const std::chrono::steady_clock::rep ticks = m_firstShownSinceMark.load();
    if (ticks == 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

void Displays::DestroyDisplays()
{
    m_displays.clear();
    m_madeFrom.clear();
}

void Displays::RemoveAll()
{
    Lock(true);
    DestroyDisplays();
    Unlock();
}

void Displays::UpdateAll()
{
    ReadSettingsAndLock();
    LayOutAndUnlock();
}

bool Displays::ReadsAny(const VariableChangeSet& changed) const
{
    for (const Description* description : m_madeFrom)
        for (const CVariableBase* variable : changed)
            if (description->variables->IsVariableAssigned(variable))
                return true;
    const CVariableCollection* modes = LumboState::Get().modeVariables.get();
    if (!modes)
        return false;
    for (const char* name : ImageGeometry::ModeZoom::kVariables)
        for (const bool followAliases : {false, true})
            if (const CVariableBase* read = modes->FindVariable(name, followAliases); read && changed.count(read))
                return true;
    return false;
}

void Displays::ReadSettingsAndLock()
{
    Lock(true);
    ReadSettingsLocked();
}

void Displays::ReadSettingsLocked()
{
    {
        const std::lock_guard holding(m_holding);
        m_holdsWhenRead = m_holds;
    }
    for (const auto& display : m_displays) {
        display->ForgetHeldPicture();
        display->UpdateParams();
    }
}

void Displays::LayOutAndUnlock()
{
    for (const auto& display : m_displays)
        display->Recalculate();
    ++m_layouts;
    {
        const std::lock_guard holding(m_holding);
        if (m_holds == m_holdsWhenRead)
            m_heldBack = false;
    }
    Unlock();
}

void Displays::HoldBack()
{
    // A pass in progress goes on, but tells no image once this is set: only
    // a picture being told is waited for (its callback's calls run
    // meanwhile), not the pass.
    {
        const std::lock_guard holding(m_holding);
        ++m_holds;
        m_heldBack = true;
    }
    {
        const ExportGuard::AwaitingSdkThreads awaiting;
        const std::lock_guard telling(m_telling);
    }
    for (const auto& display : m_displays)
        display->ForgetImage();
}

CDisplay* Displays::At(int index) const
{
    return index >= 0 && index < Count() ? m_displays[static_cast<std::size_t>(index)].get() : nullptr;
}

CDisplay* Displays::OfKind(EDisplayType kind, int n) const
{
    for (const auto& display : m_displays)
        if (display->GetInfo().m_type == kind && n-- == 0)
            return display.get();
    return nullptr;
}

bool Displays::Lock(bool wait)
{
    if (!wait)
        return kvzMutex::mtx_lock(m_lock, 0);
    // A processing pass holds the lock while it calls the display callbacks.
    const ExportGuard::AwaitingSdkThreads awaiting;
    return kvzMutex::mtx_lock(m_lock, -1);
}

void Displays::Unlock()
{
    kvzMutex::mtx_unlock(m_lock);
}

} // namespace lumbo
