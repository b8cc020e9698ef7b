/*
 * Keeps live spectral-trace tools keyed by application id and recomputes the selected one on a
 * periodic tick. LoadRTSAMMTs builds the tools from the merged measurements document, InitRTSA
 * selects and wires the one for the active application, and SetRTSATimer starts the ticks. A tick
 * does no work itself: it posts a message to the message window, whose handler calls SolveRTSA.
 * Tools, selection and window are static and so shared, while the timer id belongs to one
 * collection. Without OpenMessageWindow the ticks have no effect.
 */
#include "Measurements/CMeasurementCollection.h"

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementFactory.h"
#include "Presets/CModeVariableCollection.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLNode.h"
#include "platform/MultimediaTimers.h"
#include "platform/Window.h"

#include <atomic>

// The map owns the tools; m_rtsaMmt below merely points into it and must be reset whenever its
// entry goes.
std::map<int, std::unique_ptr<CMeasurement>> CMeasurementCollection::m_rtsaMMTs;
CMeasurement* CMeasurementCollection::m_rtsaMmt = nullptr;

namespace {

// Read by the timer thread when it posts a tick.
std::atomic<HWND> g_messageWindow{nullptr};
platform::ITimerService* g_timers = nullptr;

platform::ITimerService& timers()
{
    // Looked up on each call, so a timer is killed through the service current at that moment.
    // Change the service only while no timer is running.
    return g_timers ? *g_timers : platform::MultimediaTimers::instance();
}

constexpr std::size_t kItemTextLength = 50;

std::wstring cut(std::wstring text)
{
    if (text.size() > kItemTextLength)
        text.resize(kItemTextLength);
    return text;
}

} // namespace

HWND CMeasurementCollection::GetMessageWindow()
{
    return g_messageWindow.load();
}

void CMeasurementCollection::SetTimerService(platform::ITimerService* service)
{
    g_timers = service;
}

void CMeasurementCollection::OpenMessageWindow()
{
    if (g_messageWindow.load())
        return;
    g_messageWindow = platform::createWindow([](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        // The collection may be gone by the time a tick arrives.
        if (message == kSolveRTSAMessage)
            if (CMeasurementCollection* collection = getCollection())
                collection->SolveRTSA();
        return 0;
    });
}

void CMeasurementCollection::CloseMessageWindow()
{
    // The handle is taken out before the window is destroyed, so a tick that reads it afterwards
    // finds null and posts nothing.
    const HWND window = g_messageWindow.exchange(nullptr);
    if (window)
        platform::destroyWindow(window);
}

int CMeasurementCollection::ActiveApplication() const
{
    return m_modeVariables ? m_modeVariables->GetAppID() : 0;
}

bool CMeasurementCollection::LoadRTSAMMTs()
{
    // The timer is not started again here; a caller that wants ticks after a reload has to call
    // SetRTSATimer(true).
    SetRTSATimer(false);
    const int application = ActiveApplication();
    // Read before the unload, which clears the selection.
    const bool wasSelected = m_rtsaMmt != nullptr;
    UnloadRTSAMmts();

    kvzXMLFile file;
    MergeCustomMmts(file, CString(), CString());
    if (!file.isDocumentOpen() || !file.getRootElement().isValid())
        return false;
    const kvzXMLNode live = file.findElementByAttribute(L"application", L"name", L"Live Trace");
    if (!live.isValid())
        return true;

    int packageId = -1;
    for (kvzXMLNode package = live.getFirstChild(); package.isValid(); package = package.getNextElement()) {
        // A package without an appID takes over the id of the package before it, or -1 at the
        // start.
        packageId = package.getAttributeInt(L"appID", packageId);
        // Made with the package's first item: a description without items
        // has no tool type, and the factory makes nothing of it.
        CEntity description;
        for (kvzXMLNode measurement = package.getFirstChild(); measurement.isValid();
             measurement = measurement.getNextElement()) {
            for (kvzXMLNode item = measurement.getFirstChild(); item.isValid(); item = item.getNextElement()) {
                if (!description.IsValid()) {
                    description = CEntity(L"measurement");
                    description.SetAttribute(L"id", L"__AUTOTRACE__");
                    description.SetAttribute(L"name", L"Auto Trace");
                    description.SetAttribute(L"type", L"16");
                }
                CEntity added = description.CreateChild(L"item", nullptr, CEntityValue());
                added.SetAttribute(L"name", cut(item.getAttribute(L"name", L"")));
                added.SetAttribute(L"id", cut(item.getAttribute(L"id", L"")));
                added.SetAttribute(L"unit", cut(item.getAttribute(L"unit", L"")));
                added.SetAttribute(L"visible", item.getAttributeInt(L"visible", 1));
            }
            // The description gathers items over the whole package. With two measurements of 2 and
            // 3 items, the first tool has 2 items and the second has 5, and the second replaces
            // the first in the map.
            std::unique_ptr<CMeasurement> tool(CMeasurementFactory::NewMeasurement(CMeasurementDescriptor(description)));
            if (!tool)
                continue;
            CMeasurement* made = tool.get();
            m_rtsaMMTs[packageId] = std::move(tool);
            if (wasSelected && packageId == application)
                m_rtsaMmt = made;
        }
    }
    return true;
}

bool CMeasurementCollection::InitRTSA(HWND window)
{
    // Having no mode variables or no tool for the application is no error, and an earlier
    // selection stays as it is.
    if (!m_modeVariables)
        return true;
    const auto found = m_rtsaMMTs.find(ActiveApplication());
    if (found == m_rtsaMMTs.end())
        return true;
    CMeasurement& tool = *found->second;
    tool.SetZoneHandle(window);
    tool.SetTraceData(m_traceData);
    tool.SetVariables();
    m_rtsaMmt = &tool;
    return true;
}

void CMeasurementCollection::SetRTSATimer(bool on)
{
    // Killing the old timer first keeps one timer at most per collection; id 0 stands for none.
    if (m_rtsaTimer != 0)
        timers().killEvent(m_rtsaTimer);
    m_rtsaTimer = 0;
    if (!on)
        return;
    m_rtsaTimer = timers().setEvent(1000, 5, [](unsigned) {
        if (const HWND window = g_messageWindow.load())
            platform::postMessage(window, kSolveRTSAMessage, 0, 0);
    }, true);
}

void CMeasurementCollection::SolveRTSA()
{
    if (m_rtsaMmt)
        m_rtsaMmt->CalcValue();
}

void CMeasurementCollection::UnloadRTSAMmts()
{
    m_rtsaMmt = nullptr;
    m_rtsaMMTs.clear();
}
