/*
 * Creates, activates, finishes and deletes the live tools, and answers queries about them and the
 * value stack. The tool list is kept in order of use: an activated tool moves to the back, and the
 * "last" lookups search from there. CreateMmt connects each new tool to three slots, so tools call
 * back into the collection, and the deactivate slot can start the next tool of a package. Because
 * of these callbacks m_pActiveMmt is often cleared before a tool is deleted, and the order of such
 * steps matters. Changing the fetus first finalizes the active tool.
 */
#include "Measurements/CAutoTrace.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementFactory.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>

// The live tool list and the value stack live in the library's application
// object; the tools own themselves and leave the list when destroyed.

namespace {

std::vector<CMeasurement*>& liveTools()
{
    return CMeasurementsApp::instance().m_tools;
}

std::wstring describe(const CMeasurement* tool)
{
    return tool ? std::wstring(tool->getDescriptor().toString().str()) : L"NULL";
}

void logDebug(const char* function, int line, const wchar_t* format, const std::wstring& text)
{
    kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_DEBUG, 0)(format, text.c_str());
}

bool alive(const CMeasurement* tool)
{
    return tool && !tool->IsDestroyed();
}

// A traced tool still in automatic mode keeps taking the operator's seeds.
bool inAutoMode(const CMeasurement* tool)
{
    // The cast gives null for a null tool, so callers may pass the result of a lookup unchecked.
    const auto* traced = dynamic_cast<const CAutoTrace*>(tool);
    return traced && traced->IsAutoMode();
}

int packageOf(const CMeasurement* tool)
{
    // The tool must not be null. A tool whose description has no package gets -1, which the
    // queries use as "active package" only in their own argument.
    const CPackage* package = tool->getDescriptor().getParentPkg();
    return package ? package->GetID() : -1;
}

} // namespace

void CMeasurementCollection::SetNextMmt(const CMeasurementDescriptor* descriptor)
{
    // The old description goes before the new one is copied, so never pass m_pNextMmt itself. The
    // copy lets the source tool be deleted afterwards.
    delete m_pNextMmt;
    m_pNextMmt = descriptor ? new CMeasurementDescriptor(*descriptor) : nullptr;
}

void CMeasurementCollection::Discard(CMeasurement* tool)
{
    // The tool must not be null, and the caller must not use it after this.
    if (tool->CanDelete())
        tool->Delete();
    else
        delete tool;
}

CMeasurement* CMeasurementCollection::CreateMmt(CMeasurementDescriptor& descriptor)
{
    logDebug("CMeasurementCollection::CreateMmt", __LINE__, L"NewMeasurement %s",
             descriptor.toString().str());
    if (m_closing)
        return nullptr;
    if (descriptor.supportsAutoTrace()) {
        CMeasurement* last = GetLastMeasurement(descriptor.getId(), true);
        // A trace still in automatic mode is handed back instead of starting a second one; the
        // caller gets an existing tool and no creation signal is sent.
        if (inAutoMode(last))
            return last;
    } else {
        descriptor.setToUserSelectedType();
    }
    CMeasurement* tool = CMeasurementFactory::NewMeasurement(descriptor);
    if (!tool)
        return nullptr;
    // Listed and connected before it is activated: the activate slot looks the tool up in the
    // list, and without the connection it would not be called. The creation signal comes last, so
    // its listeners find the tool listed and set up.
    liveTools().push_back(tool);
    tool->SetFetus(m_currentFetus);
    tool->SetTraceData(m_traceData);
    tool->m_destroySignal.connect(&m_slotDestroy);
    tool->m_deactivateSignal.connect(&m_slotDeactivate);
    tool->m_activateSignal.connect(&m_slotActivate);
    ActivateMmt(tool);
    m_onCreateMeasurementTool(tool);
    return tool;
}

bool CMeasurementCollection::ActivateMmt(CMeasurement* tool)
{
    logDebug("CMeasurementCollection::ActivateMmt", __LINE__, L"ENTRY mmt [%s]", describe(tool));
    if (alive(m_pActiveMmt)) {
        CMeasurement* active = m_pActiveMmt;
        // A complete active tool is finished, an unfinished one is deleted. Asking for the
        // unfinished active tool itself therefore deletes it and returns false.
        if (active->IsComplete()) {
            active->Finish();
        } else {
            // Cleared before the deletion, so the destroy slot does not take the tool for the
            // active one and finish it.
            m_pActiveMmt = nullptr;
            if (tool == active)
                tool = nullptr;
            active->Delete();
        }
    }
    // Finishing the previous tool may have destroyed the requested one, so it is checked again
    // before it is taken.
    if (!tool || !tool->IsDestroyed())
        m_pActiveMmt = tool;
    if (alive(m_pActiveMmt))
        m_pActiveMmt->m_activateSignal(m_pActiveMmt);
    logDebug("CMeasurementCollection::ActivateMmt", __LINE__, L"EXIT m_pActiveMmt [%s]", describe(m_pActiveMmt));
    return m_pActiveMmt != nullptr;
}

bool CMeasurementCollection::FinalizeActiveMeasurement()
{
    if (!m_pActiveMmt)
        return false;
    SetNextMmt(nullptr);
    CMeasurement* active = m_pActiveMmt;
    if (active->IsComplete()) {
        // Worked out before Finish, because GetNextMmt needs the tool to be the last in the list.
        SetNextMmt(GetNextMmt(active));
        active->Finish();
    } else {
        // An unfinished tool is remembered as its own successor, so the next Activate can start it
        // afresh. The description is copied before the tool is discarded.
        SetNextMmt(&active->getDescriptor());
        m_pActiveMmt = nullptr;
        active->Clear();
        Discard(active);
    }
    return true;
}

bool CMeasurementCollection::DeleteLastMeasurement(const CString& metaKey, bool wholeGroup)
{
    std::wstring id;
    // The id is noted now because finalizing may clear m_pActiveMmt. If the active tool is
    // unfinished, the id stays empty and finalizing discards that tool; the victim is then looked
    // up among those that remain.
    if (m_pActiveMmt && m_pActiveMmt->IsComplete())
        id = m_pActiveMmt->GetID();
    FinalizeActiveMeasurement();
    CMeasurement* victim = id.empty() ? GetLastMeasurement(L"", false) : GetLastMeasurement(id, true);
    if (!victim)
        return false;
    // Both facts are read before the deletion, after which the victim may no longer exist.
    const bool complete = victim->IsComplete();
    id = victim->GetID();
    const bool group = wholeGroup && victim->getDescriptor().supportsAutoTrace();
    bool result = DeleteMeasurement(metaKey, victim);
    if (!group)
        return result;
    CMeasurement* next = nullptr;
    // After a complete victim the group is made of the remaining tools with its id. After an
    // unfinished one it is the group of the newest complete tool, if that supports automatic
    // tracing.
    if (complete) {
        next = GetLastMeasurement(id, false);
    } else {
        id.clear();
        next = GetLastMeasurement(L"", true);
        if (next && next->getDescriptor().supportsAutoTrace() && next->IsComplete())
            id = next->GetID();
    }
    // With tools D, T, T, T and the last T already deleted, the loop removes the two other T tools
    // and ends when the lookup returns null; D stays.
    while (!id.empty() && next && next->GetID() == id) {
        result = DeleteMeasurement(metaKey, next);
        CMeasurement* following = GetLastMeasurement(id, true);
        // A tool that steps back instead of going stays last; stop there.
        if (following == next)
            break;
        next = following;
    }
    return result;
}

bool CMeasurementCollection::DeleteMeasurement(const CString& metaKey, CMeasurement* tool)
{
    if (!tool)
        return false;
    if (tool == m_pActiveMmt)
        m_pActiveMmt = nullptr;
    kvzLogger::kvzLogHelper(__FILE__, "CMeasurementCollection::DeleteMeasurement", __LINE__, kvzLogger::LOG_DEBUG,
                            0)(L"deleting mmt: complete[%d], [%s]", tool->IsComplete() ? 1 : 0,
                               describe(tool).c_str());
    // Done before the tool is asked to go back, so the metadata is deleted even when the tool
    // itself stays.
    tool->DeleteMetaData(metaKey);
    // A tool that only steps back stays listed and wired to the zones.
    if (tool->GoBack())
        return false;
    tool->Clear();
    Discard(tool);
    return true;
}

void CMeasurementCollection::ClearTools(bool keep2D)
{
    m_onClearTools(true);
    // A tool's destruction is announced, and a listener may finalize the
    // active tool in answer: forgotten first, it is never deleted here twice.
    m_pActiveMmt = nullptr;
    std::vector<CMeasurement*> tools;
    // Swapping the list out lets the destroy slot run during the loop without disturbing it. The
    // slot no longer finds the tools listed, so it sends the destroy signal but no remove signal.
    tools.swap(liveTools());
    // Kept 2D tools return to the list in their old order. A tool already marked destroyed is
    // dropped from the list but not deleted.
    for (CMeasurement* tool : tools) {
        if (keep2D && tool->Is2DMmt())
            liveTools().push_back(tool);
        else if (!tool->IsDestroyed())
            delete tool;
    }
    // Cleared a second time in case a listener activated a tool during the deletions.
    m_pActiveMmt = nullptr;
    m_onClearTools(false);
}

void CMeasurementCollection::Clear()
{
    SetNextMmt(nullptr);
    ClearTools(false);
    // The live trace tools belong to the applications, not to the study, so they are reset and
    // kept.
    for (auto& [application, tool] : m_rtsaMMTs)
        tool->Reset();
    auto& stack = GetStack();
    for (auto& entry : stack)
        delete entry.second;
    stack.clear();
}

int CMeasurementCollection::GetMmtCount() const
{
    return static_cast<int>(liveTools().size());
}

CMeasurement* CMeasurementCollection::GetMmt(unsigned int n) const
{
    return n < liveTools().size() ? liveTools()[n] : nullptr;
}

bool CMeasurementCollection::IsLastMeasurementTool(const CMeasurement* tool) const
{
    return tool && !liveTools().empty() && liveTools().back() == tool;
}

unsigned int CMeasurementCollection::GetMmtCount(const std::wstring& toolId, bool allValues) const
{
    unsigned int count = 0;
    const std::wstring* previousKey = nullptr;
    for (const auto& entry : GetStack()) {
        const CMeasurementValue* value = entry.second;
        if (!value || value->getId() != toolId || value->isNull())
            continue;
        const int fetus = static_cast<int>(value->getFetus());
        // An index of -1 on either side matches every fetus.
        if (fetus != -1 && m_currentFetus != -1 && fetus != m_currentFetus)
            continue;
        // Neighbouring entries with the same key count as one measurement. Keys A, A, B give 2, or
        // 3 with allValues; A, B, A gives 3 in both cases, since only the last counted key is
        // compared.
        if (!allValues && previousKey && *previousKey == entry.first)
            continue;
        previousKey = &entry.first;
        ++count;
    }
    return count;
}

CMeasurement* CMeasurementCollection::GetLastMeasurement(const std::wstring& toolId, bool completeOnly) const
{
    auto acceptable = [&](const CMeasurement* tool) { return alive(tool) && (!completeOnly || tool->IsComplete()); };
    CMeasurement* result = nullptr;
    if (alive(m_pActiveMmt) && (toolId.empty() || toolId == m_pActiveMmt->GetID()) && acceptable(m_pActiveMmt)) {
        result = m_pActiveMmt;
    } else if (!liveTools().empty()) {
        // Without an id, a tool of the active tool's kind is preferred. Take complete V, complete
        // D and active unfinished V, with completeOnly set: the backward search remembers D, then
        // finds the first V and returns that. Had there been no complete V, D would be the answer.
        std::wstring key = toolId;
        if (key.empty() && alive(m_pActiveMmt))
            key = m_pActiveMmt->GetID();
        CMeasurement* remembered = nullptr;
        for (auto it = liveTools().rbegin(); it != liveTools().rend(); ++it) {
            CMeasurement* tool = *it;
            if (!acceptable(tool))
                continue;
            if (!key.empty() && tool->GetID() == key) {
                remembered = tool;
                break;
            }
            if (!remembered && (toolId.empty() || tool->GetID() == toolId))
                remembered = tool;
        }
        result = remembered;
    } else {
        result = m_pActiveMmt;
    }
    logDebug("CMeasurementCollection::GetLastMeasurement", __LINE__, L"returning mt [%s]", describe(result));
    return result;
}

CMeasurement* CMeasurementCollection::GetLastMeasurementInPackage(int packageId) const
{
    logDebug("CMeasurementCollection::GetLastMeasurementInPackage", __LINE__, L"m_pActiveMmt [%s]",
             describe(m_pActiveMmt));
    CMeasurement* result = nullptr;
    if (m_pActiveMmt && (packageId < 0 || packageId == packageOf(m_pActiveMmt))) {
        result = m_pActiveMmt;
    } else if (!liveTools().empty()) {
        // Reached with a negative id only if no tool is active; the active package is then
        // searched.
        const int id = packageId < 0 ? m_packages.GetPackage().GetID() : packageId;
        for (auto it = liveTools().rbegin(); it != liveTools().rend() && !result; ++it)
            if (alive(*it) && packageOf(*it) == id)
                result = *it;
    }
    logDebug("CMeasurementCollection::GetLastMeasurementInPackage", __LINE__, L"returning mt [%s]",
             describe(result));
    return result;
}

CMeasurementDescriptor* CMeasurementCollection::GetLastMmtInValueStack(int packageId) const
{
    const CPackage package = packageId < 0 ? m_packages.GetPackage() : m_packages.GetPackageById(packageId);
    // A copy: finding the description must not see the stack change under it.
    const auto stack = GetStack();
    CMeasurementDescriptor* result = nullptr;
    for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
        // The newest value of the package decides, and older ones are not tried even if its tool
        // is not found.
        if (entry->second && entry->second->getPackageName() == package.GetName()) {
            result = package.FindMeasurement(entry->second->getToolName());
            break;
        }
    }
    logDebug("CMeasurementCollection::GetLastMmtInValueStack", __LINE__, L"returning mt [%s]",
             result ? std::wstring(result->toString().str()) : L"NULL");
    return result;
}

int CMeasurementCollection::GetMmtInActivePackage(std::vector<CMeasurement*>& out) const
{
    out.clear();
    const int active = m_packages.GetPackage().GetID();
    for (CMeasurement* tool : liveTools())
        if (alive(tool) && tool->getDescriptor().isValid(false) && packageOf(tool) == active)
            out.push_back(tool);
    return static_cast<int>(out.size());
}

int CMeasurementCollection::GetMmtsInValueStack(std::vector<CMeasurementDescriptor*>& out) const
{
    out.clear();
    const CPackage active = m_packages.GetPackage();
    // Adds one entry per value, so a tool with three values appears three times.
    for (const auto& [key, value] : GetStack())
        if (value && value->getPackageName() == active.GetName())
            out.push_back(active.FindMeasurement(value->getToolName()));
    return static_cast<int>(out.size());
}

int CMeasurementCollection::CountMeasurementInPackage(int packageId) const
{
    const int id = packageId < 0 ? m_packages.GetPackage().GetID() : packageId;
    return static_cast<int>(std::count_if(liveTools().begin(), liveTools().end(), [&](const CMeasurement* tool) {
        return alive(tool) && tool->hasValue() && packageOf(tool) == id;
    }));
}

int CMeasurementCollection::GetTransferableMmtCount() const
{
    return static_cast<int>(std::count_if(liveTools().begin(), liveTools().end(), [](const CMeasurement* tool) {
        // Tools named "General" are left out even if they have values.
        return tool->hasValue() && tool->GetName() != L"General";
    }));
}

CMeasurementDescriptor* CMeasurementCollection::GetNextMmt(CMeasurement* tool) const
{
    // Only the tool used last leads on to another; one further up the list has no successor.
    if (!tool || tool->autoSelectMethod() == 0 || !IsLastMeasurementTool(tool))
        return nullptr;
    const CPackage package = m_packages.GetPackage();
    const int size = package.GetMmtCount();
    if (size == 0)
        return nullptr;
    const CMeasurementDescriptor& own = tool->getDescriptor();
    int i = 0;
    // For a generic tool in a specific package the position stays 0, so the search goes on from
    // the second entry. Other tools missing from the package count as its last entry.
    const bool generic = own.getName() == L"Distance" || own.getName() == L"Velocity";
    if (!generic || package.GetName() == L"General") {
        i = size - 1;
        for (int n = 0; n < size; ++n)
            if (package.GetMeasurement(n)->getId() == own.getId()) {
                i = n;
                break;
            }
    }
    switch (tool->autoSelectMethod()) {
    case 1:
    case 3: {
        // Wraps around: in a package of three, position 2 leads to 0. A package with one tool
        // leads back to itself and gives no successor.
        const int next = i + 1 < size ? i + 1 : 0;
        if (next == i)
            return nullptr;
        CMeasurementDescriptor* candidate = package.GetMeasurement(next);
        // The next tool must have fewer measurements than this one, which ends the round. With A
        // and B, one A leads to B; after one B both have 1, so nothing follows.
        if (candidate->isVisible() && GetMmtCount(candidate->getId(), false) < GetMmtCount(own.getId(), false))
            return candidate;
        return nullptr;
    }
    case 2: {
        const unsigned int limit = static_cast<unsigned int>(own.getAutoNum());
        // Method 2 repeats the same tool until its number is reached. With a limit of 3, two
        // measurements give the tool again, and the third moves on to the later entries without
        // wrapping around.
        if (GetMmtCount(own.getId(), own.supportsAutoTrace()) < limit)
            return const_cast<CMeasurementDescriptor*>(&own);
        for (int n = i + 1; n < size; ++n) {
            CMeasurementDescriptor* candidate = package.GetMeasurement(n);
            // A tool whose automatic trace is still running is passed over, since CreateMmt would
            // hand back that trace instead of a new tool.
            if (GetMmtCount(candidate->getId(), candidate->supportsAutoTrace()) < limit
                && !inAutoMode(GetLastMeasurement(candidate->getId(), true)))
                return candidate;
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

void CMeasurementCollection::OnActivateMeasurementTool(CMeasurement* tool)
{
    m_pActiveMmt = tool;
    auto& tools = liveTools();
    const auto found = std::find(tools.begin(), tools.end(), tool);
    // The back of the list means "used last" to IsLastMeasurementTool and the backward searches,
    // so the tool moves there unless it is already there.
    if (found != tools.end() && found + 1 != tools.end()) {
        tools.erase(found);
        tools.push_back(tool);
    }
}

void CMeasurementCollection::OnDeactivateMeasurementTool(CMeasurement* tool)
{
    // Cleared first, so ActivateMmt finds no active tool to finish or delete.
    m_pActiveMmt = nullptr;
    ActivateMmt(nullptr);
    if (!tool || tool->HasCascaded())
        return;
    // Marked before the next tool is created, so a repeated deactivation of this tool cannot start
    // a second successor.
    tool->SetCascaded();
    CMeasurementDescriptor* next = GetNextMmt(tool);
    if (!next)
        return;
    logDebug("CMeasurementCollection::OnDeactivateMeasurementTool", __LINE__, L"GetNextMmt %s",
             next->toString().str());
    // The description may belong to the finished tool, which the new one may outlive.
    CMeasurementDescriptor copy(*next);
    CMeasurement* started = CreateMmt(copy);
    if (!started)
        return;
    if (tool->autoSelectMethod() == 3)
        m_onMoveToPoint(tool->GetCurrentPt());
    // The new tool begins where the finished one ended, at its last caliper; without calipers it
    // keeps its own starting point.
    if (tool->GetCaliperCount() > 0)
        started->SetCurrentPt(tool->GetCaliperPt(tool->GetCaliperCount() - 1));
}

void CMeasurementCollection::OnDestoryMeasurementTool(CMeasurement* tool)
{
    if (!tool)
        return;
    auto& tools = liveTools();
    const auto found = std::find(tools.begin(), tools.end(), tool);
    // A tool no longer listed, as during ClearTools, skips this part and only the destroy signal
    // is sent. Erasing comes before the remove signal, so listeners see the list without the tool.
    if (found != tools.end()) {
        tools.erase(found);
        m_onRemoveMeasurementTool(tool);
        if (tool == m_pActiveMmt) {
            tool->Finish();
            m_pActiveMmt = nullptr;
        }
    }
    m_onDestroyMeasurementTool(tool);
}

void CMeasurementCollection::ChangeFetus(int index)
{
    // Callers set m_currentFetus beforehand, so the search for the next tool already counts the
    // new fetus's values. Listeners are told last, when no tool is active.
    FinalizeActiveMeasurement();
    m_pActiveMmt = nullptr;
    m_onChangeFetus(index);
}

void CMeasurementCollection::NextFetus()
{
    if (m_fetusCount < 2)
        return;
    m_currentFetus = (m_currentFetus + 1) % m_fetusCount;
    ChangeFetus(m_currentFetus);
}

void CMeasurementCollection::PreviousFetus()
{
    if (m_fetusCount < 2)
        return;
    // With three fetuses, going back from 0 leads to 2, just as NextFetus leads from 2 to 0.
    m_currentFetus = m_currentFetus == 0 ? m_fetusCount - 1 : m_currentFetus - 1;
    ChangeFetus(m_currentFetus);
}

void CMeasurementCollection::SetCurrentFetus(int index)
{
    // An index out of range is ignored. Choosing the current fetus again is not, and finalizes the
    // active tool as a real change does.
    if (index < 0 || index >= m_fetusCount)
        return;
    m_currentFetus = index;
    ChangeFetus(m_currentFetus);
}

bool CMeasurementCollection::SetFetusCount(int count)
{
    // A count of 0 becomes 1 and 12 becomes 8, so the modulo in NextFetus never divides by zero.
    m_fetusCount = std::clamp(count, 1, GetMaxFetusCount());
    // With fetus 3 current, a count of 2 moves to fetus 0 and tells the listeners; a count of 1
    // moves there without a signal and leaves the active tool alone.
    if (m_currentFetus >= m_fetusCount) {
        m_currentFetus = 0;
        if (m_fetusCount >= 2)
            ChangeFetus(0);
    }
    return true;
}

void CMeasurementCollection::ConvertAutoTrace(const CMeasurementDescriptor* descriptor)
{
    if (!descriptor || !descriptor->supportsAutoTrace())
        return;
    // Walks the live list itself, so the conversion must not add or remove tools.
    for (CMeasurement* tool : liveTools()) {
        if (!alive(tool) || !tool->getDescriptor().isValid(false) || tool->GetID() != descriptor->getId())
            continue;
        if (auto* traced = dynamic_cast<CAutoTrace*>(tool); traced && traced->IsAutoMode())
            traced->Convert2Manual();
    }
}
