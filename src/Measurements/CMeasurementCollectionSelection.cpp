/*
 * Decides which tool is live for the current imaging mode and displays, and changes the type of
 * the active one. Activate revives the last listed tool, brings application and package up to
 * date, then starts a tool from the active package or switches to another package that fits. The
 * type changers edit a copy of the active tool's description and pass it to ReplaceActiveMmt,
 * which discards the old tool and creates a new one. Both paths end in CreateMmt, which also sets
 * m_pActiveMmt.
 */
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"

namespace {

constexpr int kGeneralApplication = CPackage::kGeneralApplication;

bool fits(const CPackage& package, int application, const std::set<EDisplayType>& displays, int mode,
          const CPackageCollection& packages)
{
    return package.GetApp() == application && package.SupportsDisplay(displays)
        && package.SupportsMode(static_cast<imagingMode>(mode)) && package.IsVisible()
        && !packages.PackageHidden(package.GetName());
}

} // namespace

void CMeasurementCollection::Activate(const std::set<EDisplayType>& displays)
{
    // Reset on each run, so the flag tells about the latest choice alone.
    m_genericOnly = false;
    if (GetMmtCount() > 0) {
        // ActivateMmt deletes an unfinished active tool even when it is the one asked for, so
        // m_pActiveMmt can be null afterwards and is tested again.
        ActivateMmt(GetMmt(GetMmtCount() - 1));
        if (m_pActiveMmt && !m_pActiveMmt->IsComplete())
            m_pActiveMmt->Trigger();
    }

    const int mode = m_modeVariables ? static_cast<int>(m_modeVariables->GetModeID()) : 0;
    int application = m_packages.GetApp();
    // The general application gives way to the real application id as soon as mode variables
    // exist.
    if (application == kGeneralApplication && m_modeVariables) {
        application = ActiveApplication();
        m_packages.SetApp(application);
    }
    // The default package is loaded on a mode change only; a repeated Activate in the same mode
    // does not reload it.
    if (mode != m_lastMode) {
        m_lastMode = mode;
        m_packages.LoadDefaultPackage();
    }

    const CPackage active = m_packages.GetPackage();
    if (fits(active, application, displays, mode, m_packages)) {
        const CPackage* nextPackage = m_pNextMmt ? m_pNextMmt->getParentPkg() : nullptr;
        bool created = false;
        // A remembered next tool goes before auto-selection, provided it belongs to the active
        // package. It counts as created whatever CreateMmt returns, so no generic tool is added.
        if (nextPackage && nextPackage->GetApp() == application && nextPackage->GetName() == active.GetName()) {
            CreateMmt(*m_pNextMmt);
            created = true;
        } else if (active.AutoSelect()) {
            const int count = active.GetMmtCount(displays);
            for (int n = 0; n < count && !created; ++n) {
                CMeasurementDescriptor* tool = active.GetMeasurement(n);
                if (!tool)
                    continue;
                const int method = tool->autoSelectMethod();
                const bool lacking = GetMmtCount(tool->getId(), false) == 0;
                // Methods 1 and 3 start a tool only while it has no value for the current fetus;
                // with one value stored it is passed over. Method 0 never starts one, and other
                // methods start it regardless of stored values.
                if (((method == 1 || method == 3) && lacking) || (method != 0 && method != 1 && method != 3))
                    created = CreateMmt(*tool) != nullptr;
            }
        }
        if (!created)
            CreateGenericMmt(mode, application);
    } else {
        for (int n = 0; n < m_packages.GetPackageCount(); ++n) {
            const CPackage candidate = m_packages.GetPackage(n);
            if (fits(candidate, application, displays, mode, m_packages)) {
                // The switch makes its consumers activate again.
                m_packages.SwitchPackage(candidate.GetID());
                return;
            }
        }
        m_genericOnly = true;
        m_packages.SetApp(kGeneralApplication);
        m_packages.SwitchPackage(0);
    }
    CheckActiveType(displays);
}

void CMeasurementCollection::CreateGenericMmt(int mode, int application)
{
    const CPackage general = m_packages.GetPackageByName(L"General", -1);
    CMeasurementDescriptor* tool = nullptr;
    eMmtType type = MMT_UNKNOWN;
    // Display type 1 gives Time, 3 gives Velocity and the rest Distance. Only Velocity depends on
    // the application: type 30 for application 7, otherwise 4.
    switch (CPackageCollection::GetDisplayType(mode, false)) {
    case 1:
        tool = general.FindMeasurement(L"Time");
        type = static_cast<eMmtType>(33);
        break;
    case 3:
        tool = general.FindMeasurement(L"Velocity");
        type = static_cast<eMmtType>(application == 7 ? 30 : 4);
        break;
    default:
        tool = general.FindMeasurement(L"Distance");
        type = static_cast<eMmtType>(21);
        break;
    }
    if (!tool)
        return;
    tool->setType(type, true);
    CreateMmt(*tool);
}

bool CMeasurementCollection::CheckActiveType(const std::set<EDisplayType>& displays)
{
    if (!m_pActiveMmt || !m_pActiveMmt->CanDelete())
        return false;
    // Cycling works on a copy, so a failed attempt leaves the active tool as it was, and the
    // description outlives the old tool.
    CMeasurementDescriptor copy(m_pActiveMmt->getDescriptor());
    if (copy.supportsDisplay(displays, true))
        return true;
    return copy.cycleTypes(displays, true) && ReplaceActiveMmt(copy);
}

bool CMeasurementCollection::ChangeActiveType(const std::set<EDisplayType>& displays, bool forward)
{
    if (!m_pActiveMmt || !m_pActiveMmt->CanDelete())
        return false;
    CMeasurementDescriptor copy(m_pActiveMmt->getDescriptor());
    if (!copy.cycleTypes(displays, forward))
        return false;
    // Type 44 is only reached through the follicle pages.
    if (copy.getType() == static_cast<eMmtType>(44) && !copy.cycleTypes(displays, forward))
        return false;
    return ReplaceActiveMmt(copy);
}

bool CMeasurementCollection::ChangeActiveTypeToSpecific(const std::set<EDisplayType>& displays, eMmtType type,
                                                        bool forward)
{
    if (!m_pActiveMmt || !m_pActiveMmt->CanDelete())
        return false;
    CMeasurementDescriptor copy(m_pActiveMmt->getDescriptor());
    bool cycled = false;
    // One step per type at most, so asking for a type that never comes up still ends the loop. If
    // the wanted type is two steps ahead, it stops at n = 1.
    for (int n = 0; n < copy.getTypeSize(); ++n) {
        cycled = copy.cycleTypes(displays, forward);
        if (!cycled || copy.getType() == type)
            break;
    }
    if (!cycled || copy.getType() != type)
        return false;
    return ReplaceActiveMmt(copy);
}

bool CMeasurementCollection::ReplaceActiveMmt(CMeasurementDescriptor& changed)
{
    CMeasurement* old = m_pActiveMmt;
    // Forgotten before it is discarded; otherwise the destroy slot would finish the old tool, and
    // CreateMmt would find it still active. Callers have checked that there is an active tool.
    m_pActiveMmt = nullptr;
    Discard(old);
    CreateMmt(changed);
    if (m_pActiveMmt) {
        const CString text = GetStr("balloon.measurementtypechanged.msg", m_pActiveMmt->getDescriptor().getName(),
                                    m_pActiveMmt->GetToolName().str());
        BalloonMessageService(__FILE__, __func__, __LINE__, true, BalloonMessageService::eInformation)(
            GetStr("balloon.measurements.header").str().c_str(), L"%s", text.str());
    }
    // True even when the factory made no tool; the old one is gone by then, and the balloon is
    // left out.
    return true;
}
