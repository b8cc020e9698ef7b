/*
 * Keeps one follicle slot of the active package current, as an index plus its descriptor, and
 * moves it on as tools are traced, created or destroyed or the package changes. The ways to choose
 * a slot end in setCurrMmtInd, which highlights a matching tool or creates one from the
 * descriptor. A seed point enters at calcMeasurementTool, which traces the boundary and then
 * advances the slot. Tuning enters at UpdateActiveAutoTrace and looks up a finished trace instead.
 * The collection may be null; the private helpers that skip this check rely on their callers to
 * have made it.
 */
#include "Measurements/CAutoTraceMeasurementActionControl.h"

#include "Measurements/CAutoTrace.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackage.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kAutoTraceActionControlSource = "src/Measurements/MeasurementAutoTraceActionControl";

kvzLogger::kvzLogHelper autoTraceActionControlDebugLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(kAutoTraceActionControlSource, function, line, kvzLogger::LOG_DEBUG, 0);
}

// Gives null for a null tool as well as for one of another class, so callers test just the result.
CAutoTrace* asAutoTrace(CMeasurement* tool)
{
    return dynamic_cast<CAutoTrace*>(tool);
}

int autoTraceIndexOf(const CMeasurement* tool)
{
    return tool->getDescriptor().getAutoTraceIndex();
}

// A tool without a parent package reports -1, which keeps it from matching a package with an
// ordinary id.
int packageIdOf(const CMeasurement* tool)
{
    const CPackage* package = tool->getDescriptor().getParentPkg();
    return package ? package->GetID() : -1;
}

} // namespace

CAutoTraceMeasurementActionControl::CAutoTraceMeasurementActionControl() = default;

CAutoTraceMeasurementActionControl::CAutoTraceMeasurementActionControl(CMeasurementCollection* collection,
                                                                       CModeVariableCollection* modeVariables)
    : CMeasurementActionControl(collection, modeVariables)
{
    // The slots are bound before they are connected, so a signal cannot reach one that has no
    // target. Creation and destruction are followed for the whole life of this object, package
    // switches just between connect and disconnect.
    bindSlots();
    if (m_collection) {
        m_collection->m_onCreateMeasurementTool.connect(&m_slotCreateTool);
        m_collection->m_onDestroyMeasurementTool.connect(&m_slotDestroyTool);
    }
}

CAutoTraceMeasurementActionControl::~CAutoTraceMeasurementActionControl()
{
    // The slots are members that call back into this object, so they have to leave the
    // collection's signals before it goes away. disconnect covers the package slot alone.
    disconnect();
    m_slotCreateTool.disconnectAll();
    m_slotChangePackage.disconnectAll();
    m_slotDestroyTool.disconnectAll();
}

void CAutoTraceMeasurementActionControl::bindSlots()
{
    m_slotCreateTool.bind(this, &CAutoTraceMeasurementActionControl::OnCreateMeasurementTool);
    m_slotChangePackage.bind(this, &CAutoTraceMeasurementActionControl::OnChangeMmtPackage);
    m_slotDestroyTool.bind(this, &CAutoTraceMeasurementActionControl::OnDestroyMmt);
}

// Forgets the current slot and the fine-tune values but leaves the signal connections as they are.
void CAutoTraceMeasurementActionControl::reset()
{
    m_currIndex = 0;
    m_fineTuneIndex = 0;
    m_fineTuneMax = 0;
    m_modeActive = false;
    m_currMmtDesc = nullptr;
}

void CAutoTraceMeasurementActionControl::connect()
{
    if (m_collection)
        m_collection->m_packages.m_onPackageSwitched.connect(&m_slotChangePackage);
}

void CAutoTraceMeasurementActionControl::disconnect()
{
    m_slotChangePackage.disconnectAll();
}

// Resumes an unfinished last measurement at its own index unless startNew is set; a finished or
// absent one leads to the next free index.
void CAutoTraceMeasurementActionControl::enterAutoTrace(bool startNew)
{
    connect();
    m_modeActive = true;
    if (!m_collection)
        return;
    CMeasurement* last = startNew ? nullptr : m_collection->GetLastMeasurementInPackage(-1);
    if (last && !last->IsComplete())
        setCurrMmtInd(autoTraceIndexOf(last), true, false);
    else
        NextAvailableIndex();
    // Comes after the slot is chosen, since that choice can change which tool is active.
    if (CAutoTrace* active = asAutoTrace(m_collection->GetActiveMmt())) {
        autoTraceActionControlDebugLog(__func__, __LINE__)(L"current mmt desc[%s]", active->GetID().c_str());
        active->SetAutoMode(true);
    }
}

// Package switches are cut off first, so they no longer select a slot. Just the active tool loses
// its auto mode; traces finished earlier keep theirs and can still be tuned.
void CAutoTraceMeasurementActionControl::exitAutoTrace()
{
    disconnect();
    if (m_collection)
        if (CAutoTrace* active = asAutoTrace(m_collection->GetActiveMmt()))
            active->SetAutoMode(false);
    m_modeActive = false;
}

// Makes index the current slot and returns the index really used. create permits finalizing the
// active tool and making a new one; convert, together with create, forces a new tool even if one
// with this index exists.
int CAutoTraceMeasurementActionControl::setCurrMmtInd(int index, bool create, bool convert)
{
    if (!m_collection)
        return m_currIndex;
    // Already on this slot, and nothing has to be created: refresh the highlight and stop. With
    // create set and no active tool the call goes on, even for the same index, so that a tool gets
    // made.
    if (index == m_currIndex && (!create || m_collection->GetActiveMmt())) {
        if (m_currMmtDesc)
            highlightActiveAutoTrace(m_currIndex, m_currMmtDesc->getType());
        return m_currIndex;
    }
    const CPackage package = m_collection->m_packages.GetPackage();
    if (create)
        m_collection->FinalizeActiveMeasurement();
    // An index outside the package wraps to the first slot: with five measurements, index 5
    // becomes 0. Callers can therefore pass the highest index plus one unchecked.
    if (index < 0 || index >= package.GetMmtCount())
        index = 0;
    m_currIndex = index;
    autoTraceActionControlDebugLog(__func__, __LINE__)(L"setCurrMmtInd %d", m_currIndex);
    m_currMmtDesc = package.GetMeasurement(index);
    // The index has moved by now although there is no descriptor, so users of m_currMmtDesc must
    // expect null.
    if (!m_currMmtDesc)
        return m_currIndex;
    const int highlighted = highlightActiveAutoTrace(index, m_currMmtDesc->getType());
    // A count below 1 means that no tool holds this index yet. Types other than the follicle
    // always report 0 and so get a new tool whenever create is set.
    if ((highlighted < 1 || convert) && create) {
        if (convert)
            m_collection->ConvertAutoTrace(m_currMmtDesc);
        // The new tool is built from a copy, so the descriptor held as current is not the object
        // handed over.
        CMeasurementDescriptor copy(*m_currMmtDesc);
        m_collection->CreateMmt(copy);
        kvzLogger::kvzLogHelper(kAutoTraceActionControlSource, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(
            L"setCurrMmtInd: newMmtDesc ID[%s], Name[%s], Type[%d]", m_currMmtDesc->getId().c_str(),
            m_currMmtDesc->getName().c_str(), static_cast<int>(m_currMmtDesc->getType()));
    }
    return m_currIndex;
}

// Makes the follicle with this index the active one, removes the highlight from the other
// follicles and returns the number of matches. If several tools share the index, the last one
// stays active and supplies the fine-tune values.
int CAutoTraceMeasurementActionControl::highlightActiveAutoTrace(int index, int type)
{
    if (type != kFollicleType || !m_collection)
        return 0;
    std::vector<CMeasurement*> tools;
    m_collection->GetMmtInActivePackage(tools);
    int count = 0;
    CAutoTrace* remembered = nullptr;
    for (std::size_t n = 0; n < tools.size(); ++n) {
        CAutoTrace* traced = asAutoTrace(tools[n]);
        if (!traced || traced->GetType() != type)
            continue;
        if (traced->GetAutoTraceIndex() != index) {
            traced->Highlight(false);
            continue;
        }
        m_collection->m_pActiveMmt = traced;
        traced->Highlight(true);
        ++count;
        readFineTune(*traced);
        // A fresh follicle waiting for its seed shows the contours of the one traced before it.
        if (!traced->IsComplete() && n + 1 == tools.size() && n > 0) {
            const CAutoTrace* previous = asAutoTrace(tools[n - 1]);
            if (previous && previous->isValid() && previous->IsAutoMode())
                readFineTune(*previous);
        }
        remembered = traced;
    }
    // Raised once, after the walk over the tools is done. Nothing is taken out of the collection
    // here; raiseChanged uses the same signal to announce a changed tool.
    if (remembered)
        m_collection->m_onRemoveMeasurementTool(remembered);
    return count;
}

// Continues after the highest valid index on the value stack and does not fill gaps: stored
// indexes 0, 1 and 3 give 4, in whatever order they come. An empty stack gives 0.
int CAutoTraceMeasurementActionControl::NextAvailableIndex()
{
    if (!m_collection)
        return m_currIndex;
    std::vector<CMeasurementDescriptor*> stored;
    m_collection->GetMmtsInValueStack(stored);
    int next = 0;
    for (const CMeasurementDescriptor* descriptor : stored)
        if (descriptor && descriptor->getAutoTraceIndex() >= next && descriptor->isValid(true))
            next = descriptor->getAutoTraceIndex() + 1;
    return setCurrMmtInd(next, true, false);
}

// Unlike NextAvailableIndex this looks at the live tools of one type and ignores indexes below
// start. With start 2 and valid traces 0, 1 and 2 it moves to 3; if trace 2 is not valid it stays
// at 2.
int CAutoTraceMeasurementActionControl::nextAvailableIndex(int type, int start)
{
    if (!m_collection)
        return m_currIndex;
    std::vector<CMeasurement*> tools;
    m_collection->GetMmtInActivePackage(tools);
    int next = start;
    for (CMeasurement* tool : tools) {
        const CAutoTrace* traced = asAutoTrace(tool);
        if (traced && traced->GetType() == type && traced->GetAutoTraceIndex() >= next && traced->isValid())
            next = traced->GetAutoTraceIndex() + 1;
    }
    return setCurrMmtInd(next, true, false);
}

// Goes by the last stored measurement, not by the highest index. The result is taken before
// EnsureActivateMmt, which may move the slot again, so it can differ from m_currIndex afterwards.
int CAutoTraceMeasurementActionControl::reverseFindNextAvailableIndex()
{
    if (!m_collection)
        return m_currIndex;
    const CMeasurementDescriptor* last = m_collection->GetLastMmtInValueStack(-1);
    const int result = setCurrMmtInd(last ? last->getAutoTraceIndex() + 1 : 0, true, false);
    EnsureActivateMmt();
    return result;
}

// Acts when a slot is selected but no tool is active: in auto-trace mode it picks a slot and
// creates its tool, otherwise it leaves the mode properly.
void CAutoTraceMeasurementActionControl::EnsureActivateMmt()
{
    autoTraceActionControlDebugLog(__func__, __LINE__)(L"m_currMmtDesc[%s]",
                                 m_currMmtDesc ? m_currMmtDesc->toString().str().c_str() : L"NULL");
    if (!m_currMmtDesc || !m_collection || m_collection->GetActiveMmt())
        return;
    if (!m_modeActive)
        exitAutoTrace();
    else
        NextAvailableIndex();
}

// Traces a follicle from a seed point. Seeds with a coordinate below 1 are ignored.
void CAutoTraceMeasurementActionControl::calcMeasurementTool(const UPoint& seed, float regionWidth,
                                                             float regionHeight)
{
    if (seed.x < 1 || seed.y < 1 || !m_collection)
        return;
    CMeasurement* active = m_collection->GetActiveMmt();
    if (!active) {
        // Without an active tool one is made from the current descriptor; with neither there is
        // nothing to trace.
        if (!m_currMmtDesc)
            return;
        CMeasurementDescriptor copy(*m_currMmtDesc);
        active = m_collection->CreateMmt(copy);
        if (!active || !m_collection->GetActiveMmt())
            return;
        // Read back from the collection, because the code below works with the tool that is active
        // there and not with the returned pointer.
        active = m_collection->GetActiveMmt();
    }
    // The seed goes to the last measurement of the package, which need not be the active tool.
    CAutoTrace* traced = asAutoTrace(m_collection->GetLastMeasurementInPackage(-1));
    autoTraceActionControlDebugLog(__func__, __LINE__)(
        L"calcMeasurementTool for tool[%s], autotrace[%s], seed point[%d, %d], ROI[%.2f, %.2f], mmt ind[%d]",
        active->GetID().c_str(), traced ? traced->GetID().c_str() : L"null", seed.x, seed.y,
        static_cast<double>(regionWidth), static_cast<double>(regionHeight), m_currIndex);
    if (!traced || traced->GetType() != kFollicleType)
        return;
    traced->SetSeedPos(seed, regionWidth, regionHeight);
    traced->CalcValue();
    // A failed trace returns before the slot advances, so the next seed works on the same index
    // again.
    if (!traced->isValid()) {
        autoTraceActionControlDebugLog(__func__, __LINE__)(L"Boundary was not calculated successfully\n");
        return;
    }
    readFineTune(*traced);
    // With m_currIndex 2 and a valid trace there, the slot moves to 3, or back to 0 if the package
    // has three measurements.
    nextAvailableIndex(active->GetType(), m_currIndex);
    raiseChanged(traced);
}

void CAutoTraceMeasurementActionControl::UpdateActiveAutoTrace(eMmtType type, paramUpdateType update, int value)
{
    autoTraceActionControlDebugLog(__func__, __LINE__)(L"mmtType[%d] index[%d] updateType[%d] value[%d]", static_cast<int>(type),
                                 m_currIndex, static_cast<int>(update), value);
    // After a successful trace the current index is already one further. The lookup then falls
    // back to the trace just finished, so tuning still applies to it.
    CAutoTrace* traced = GetAutoTraceInPackage(type, m_currIndex);
    if (traced && traced->IsAutoMode()) {
        if (update == eFineTune) {
            traced->SetFineTuneIndex(value);
            // The values are read back from the tool instead of being taken from the request.
            readFineTune(*traced);
        } else if (update == eDistanceTune) {
            traced->SetDistanceTuneIndex(value);
        }
        raiseChanged(traced);
        return;
    }
    if (type == kFollicleType)
        BalloonMessageService(__FILE__, __func__, __LINE__, true, BalloonMessageService::eInformation)(
            GetStr("balloon.autofollicle.header").str().c_str(), L"%s",
            GetStr("balloon.autofollicle.finetune.na").str());
}

// Dereferences both the tool and the collection, so callers check them first.
bool CAutoTraceMeasurementActionControl::inActivePackage(const CMeasurement* tool) const
{
    return packageIdOf(tool) == m_collection->m_packages.GetPackage().GetID();
}

// Searches from the newest tool backwards for a complete, visible, valid trace with this index and
// type, and notes the highest indexes on the way for the fallback.
CAutoTrace* CAutoTraceMeasurementActionControl::GetAutoTraceInPackage(int type, int index) const
{
    if (!m_collection)
        return nullptr;
    CAutoTrace* found = nullptr;
    CAutoTrace* highestTool = nullptr;
    int highestAuto = -1;
    int highestOverall = -1;
    for (int n = m_collection->GetMmtCount() - 1; n >= 0 && !found; --n) {
        CMeasurement* tool = m_collection->GetMmt(static_cast<unsigned>(n));
        if (!tool || !inActivePackage(tool) || tool->IsDestroyed() || !tool->IsComplete() || !tool->IsVisible())
            continue;
        CAutoTrace* traced = asAutoTrace(tool);
        if (traced && !traced->isValid())
            continue;
        if (traced && traced->GetAutoTraceIndex() == index && traced->GetType() == type) {
            found = traced;
            continue;
        }
        // Other kinds of measurement count here too. With traces 0 and 1, seeking 2 gives trace 1;
        // if another measurement already holds index 2, the result is null.
        highestOverall = std::max(highestOverall, autoTraceIndexOf(tool));
        if (traced && traced->GetAutoTraceIndex() > highestAuto) {
            highestAuto = traced->GetAutoTraceIndex();
            highestTool = traced;
        }
    }
    autoTraceActionControlDebugLog(__func__, __LINE__)(L"Auto trace found[%s], seek[%d], last auto[%d], last overall[%d]",
                                 found ? L"y" : L"n", index, highestAuto, highestOverall);
    if (found)
        return found;
    // A number beyond every trace falls back to the latest one, so tuning still reaches it.
    if (highestTool && index > highestAuto && highestAuto >= highestOverall)
        return highestTool;
    return nullptr;
}

CAutoTrace* CAutoTraceMeasurementActionControl::GetLatestAutoTraceInPackage(int type) const
{
    if (!m_collection)
        return nullptr;
    const auto fits = [type](const CAutoTrace* traced) {
        return traced && traced->GetType() == type && traced->IsVisible() && traced->isValid();
    };
    // The package's last measurement is tried first, and the whole collection is searched
    // backwards if it does not fit.
    if (CAutoTrace* last = asAutoTrace(m_collection->GetLastMeasurementInPackage(-1)); fits(last))
        return last;
    for (int n = m_collection->GetMmtCount() - 1; n >= 0; --n) {
        CAutoTrace* traced = asAutoTrace(m_collection->GetMmt(static_cast<unsigned>(n)));
        // fits comes first because it rejects null, which the two later tests would dereference.
        if (fits(traced) && inActivePackage(traced) && !traced->IsDestroyed())
            return traced;
    }
    return nullptr;
}

// Returns 0 once the follicle engine has been requested and -1 if the active package does not
// support follicle tracing.
int CAutoTraceMeasurementActionControl::createEngine()
{
    if (getAutoTraceMode() != eAutoTraceFollicle)
        return -1;
    CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eFollicleEngine);
    return 0;
}

CAutoTraceMeasurementActionControl::AutoTraceModeType CAutoTraceMeasurementActionControl::getAutoTraceMode() const
{
    return m_collection && m_collection->m_packages.GetPackage().SupportsAutoTraceFollicle() ? eAutoTraceFollicle
                                                                                             : eAutoTraceNone;
}

bool CAutoTraceMeasurementActionControl::isAutoTraceOn() const
{
    const CAutoTrace* active = m_collection ? asAutoTrace(m_collection->GetActiveMmt()) : nullptr;
    return active && active->IsAutoMode();
}

eMmtType CAutoTraceMeasurementActionControl::getCurrMmtType() const
{
    const CMeasurement* last = m_collection ? m_collection->GetLastMeasurementInPackage(-1) : nullptr;
    return last ? last->GetType() : static_cast<eMmtType>(kUnknownType);
}

bool CAutoTraceMeasurementActionControl::ToggleEditMode()
{
    m_editing = false;
    return m_editing;
}

void CAutoTraceMeasurementActionControl::readFineTune(const CAutoTrace& traced)
{
    m_fineTuneIndex = traced.GetFineTuneIndex();
    m_fineTuneMax = traced.GetFineTuneMax();
}

void CAutoTraceMeasurementActionControl::raiseChanged(CMeasurement* tool)
{
    m_collection->m_onRemoveMeasurementTool(tool);
}

void CAutoTraceMeasurementActionControl::OnCreateMeasurementTool(CMeasurement* tool)
{
    if (!tool || tool->GetType() != kFollicleType || !m_collection)
        return;
    // Other follicle tools skip this setup, but the current slot below follows them as well.
    if (asAutoTrace(tool)) {
        tool->SetZoneHandle(m_collection->m_currentWindow);
        tool->SetVariables();
    }
    m_currIndex = autoTraceIndexOf(tool);
    m_currMmtDesc = m_collection->m_packages.GetPackage().GetMeasurement(m_currIndex);
    if (m_currMmtDesc)
        highlightActiveAutoTrace(m_currIndex, m_currMmtDesc->getType());
}

void CAutoTraceMeasurementActionControl::OnChangeMmtPackage(const CPackage&)
{
    // The slot is chosen anew from the value stack; the package passed in is not consulted.
    NextAvailableIndex();
}

void CAutoTraceMeasurementActionControl::OnDestroyMmt(CMeasurement* tool)
{
    // Outside auto-trace mode a destroyed tool must not cause a new one to be created, and tools
    // that cannot be auto-traced do not affect the slot.
    if (m_modeActive && tool && tool->getDescriptor().supportsAutoTrace())
        reverseFindNextAvailableIndex();
}
