/*
 * Fits the shared control page to the follicle tool and adds the cycling through sample files. The
 * constructor binds two slots and ConnectSignals attaches them to the measurement collection,
 * after which package switches refresh the auto-trace panels and the collection's tool signal
 * refreshes the index and captions. Show rereads the sample folder, and each press of the load
 * button moves one file on and hands its path to the B-image page.
 */
#include "console/TouchPanelAutoTraceFollicleControl.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackage.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanelAutoTraceMmtBImg.h"
#include "console/TouchPanelMmtControls.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

namespace {

constexpr int kFolliclePanelType = 26;
constexpr int kFollicleBImagePanelType = 25;
constexpr int kFollicleToolType = 44;

const TouchPanelRegistration g_follicleControlRegistration(kFolliclePanelType,
                                                           &MakeTouchPage<CTouchPanelAutoTraceFollicleControl>);

// The caller passes its own line number, since __LINE__ in here would name this helper in every
// entry.
kvzLogger::kvzLogHelper follicleCommandLog(int line, kvzLogger::LogType level)
{
    return kvzLogger::kvzLogHelper("src/console/TouchPanelAutoTraceFollicleControl",
                                   "CTouchPanelAutoTraceFollicleControl::OnCommand", line, level, 0);
}

} // namespace

CTouchPanelAutoTraceFollicleControl::CTouchPanelAutoTraceFollicleControl()
{
    // Both fields belong to the base class, which sends the type with each tuning step and puts
    // the prefix before the tool number.
    m_toolType = eMmtType(kFollicleToolType);
    m_captionPrefix = L"F";
    m_slotPackage.bind(this, &CTouchPanelAutoTraceFollicleControl::OnPackageSwitched);
    m_slotMeasurement.bind(this, &CTouchPanelAutoTraceFollicleControl::onMeasurement);
}

CTouchPanelAutoTraceFollicleControl::~CTouchPanelAutoTraceFollicleControl()
{
    // Has to happen here: DisconnectSignals is pure virtual in the base class, whose destructor
    // could no longer reach this version of it.
    DisconnectSignals();
}

void CTouchPanelAutoTraceFollicleControl::ConnectSignals()
{
    CMeasurementCollection* collection = m_params ? m_params->measurementCollection : nullptr;
    if (!collection)
        return;
    collection->m_packages.m_onPackageSwitched.connect(&m_slotPackage);
    collection->m_onRemoveMeasurementTool.connect(&m_slotMeasurement);
}

void CTouchPanelAutoTraceFollicleControl::DisconnectSignals()
{
    m_slotPackage.disconnectAll();
    m_slotMeasurement.disconnectAll();
}

bool CTouchPanelAutoTraceFollicleControl::IsAutoTraceSupported()
{
    const CMeasurementCollection* collection = m_params ? m_params->measurementCollection : nullptr;
    // A missing collection counts as unsupported, so the base class's Show then keeps the page
    // hidden.
    return collection && collection->m_packages.GetPackage().SupportsAutoTraceFollicle();
}

void CTouchPanelAutoTraceFollicleControl::OnPackageSwitched(const CPackage&)
{
    CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    if (overlay && overlay->FindPanel(CString(L"panelMmtControls"), nullptr))
        CTouchPanelMmtControls::UpdateAutoTracePanels();
}

void CTouchPanelAutoTraceFollicleControl::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanelAutoTraceControlBase::Show(show, force, background, notify);
    // Runs on hiding too. The file index is not reset, and the modulo in loadNextTestFile brings
    // it back into range if the folder has shrunk since.
    ListFolderFiles(kvzPath::getPath(kvzPath::SamplesAutoFollicle, L""), m_testFiles);
}

LRESULT CTouchPanelAutoTraceFollicleControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanelAutoTraceControlBase::OnCommand(wParam, lParam);
    CTouchButton* button = lParam ? buttonOf(reinterpret_cast<HWND>(lParam)) : nullptr;
    if (!button)
        return result;
    // A wParam of 1 steps up and any other nonzero value steps down; 0 is a plain press.
    if (wParam != 0)
        ParameterChange(button, wParam == 1 ? 1 : 0);
    else if (button->GetName() == L"btnLoadTestData")
        loadNextTestFile(*button);
    return result;
}

void CTouchPanelAutoTraceFollicleControl::loadNextTestFile(CTouchButton& button)
{
    if (m_testFiles.empty()) {
        follicleCommandLog(__LINE__, kvzLogger::LOG_WARN)(L"No test files for auto follicle measurement\n");
        return;
    }
    // With three files, index 2 goes on to 0. The index moves before the file is opened, so a file
    // that fails to load is passed over at the next press instead of being tried for ever.
    m_testFileIndex = (m_testFileIndex + 1) % static_cast<int>(m_testFiles.size());
    CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    auto* page = overlay ? dynamic_cast<CTouchPanelAutoTraceMmtBImg*>(overlay->FindPanel(kFollicleBImagePanelType, nullptr))
                         : nullptr;
    if (!page)
        return;
    const std::wstring& file = m_testFiles[static_cast<std::size_t>(m_testFileIndex)];
    if (!page->LoadTestData(file)) {
        follicleCommandLog(__LINE__, kvzLogger::LOG_WARN)(L"Cannot open test file for auto follicle measurement\n");
        return;
    }
    follicleCommandLog(__LINE__, kvzLogger::LOG_DEBUG)(L"Load %s", file.c_str());
    UpdateLoadTestCaption(button);
}
