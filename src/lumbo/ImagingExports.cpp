#include "lumbo/lumbo.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "actions/ActionEnums.h"
#include "Strategy/StrategyCollection.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/CDisplay.h"
#include "imgchain/EDisplayType.h"
#include "lumbo/Collector.h"
#include "lumbo/Displays.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/ImagingSetup.h"
#include "lumbo/ModeFit.h"
#include "lumbo/PendingResequence.h"
#include "lumbo/LumboState.h"
#include "lumbo/Refusal.h"
#include "lumbo/SettingLimits.h"
#include "seqbuild/CSequencerVariables.h"
#include "seqbuild/CineMemory.h"
#include "seqbuild/Sequencer.h"
#include "seqbuild/SequencerFactory.h"
#include "sysutil/CineBlock.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "utility/uData.h"
#include "platform/WideFormat.h"
#include "variables/CProbeCollection.h"
#include "variables/CVariable.h"
#include "variables/VariableReader.h"

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lumbo::CDisplay;
using lumbo::Displays;
using lumbo::LumboState;

constexpr int kModeB = 0;
constexpr int kModeM = 1;
constexpr int kModeColour = 2;
constexpr int kMode4D = 13;

const KvzProbe* currentProbeEntry()
{
    return CProbeCollection::getInstance().FindProbe(LumboState::Get().CurrentProbeCode());
}

// The sequencer of the current mode over the collector's memories, its
// tables loaded; the collector polls it from now on. False, with no
// sequencer left, when the settings cannot image (logged, naming the
// setting); a layout the sequencer could not calculate is said naming the
// export setting it up.
bool setupSequencer(const char* exportName)
{
    LumboState& state = LumboState::Get();
    if (state.sequencer) {
        // A collector still polling after a run the driver refused ends
        // before the sequencer it polls goes.
        state.collector->Stop();
        state.collector->Wait();
        state.collector->ResetAcquisition();
        state.collector->SetSequencer(nullptr);
        state.sequencer.reset();
    }
    state.sequencer.reset(SequencerFactory::createSequencer(state.imagingMode));
    if (!state.sequencer)
        return true;
    const KvzProbe* probe = currentProbeEntry();
    if (state.sequencerVariables) {
        state.sequencerVariables->SetUpdateStatus(false);
        state.sequencer->SetVariables(state.sequencerVariables.get());
        // Before any table is sized from the settings.
        if (!lumbo::settingsCanImage(*state.sequencer, *state.sequencerVariables)) {
            state.sequencer.reset();
            return false;
        }
    }
    state.sequencer->setDAQSequencer(&state.channelData);
    state.sequencer->Create(&state.collector->GetDmaMemory(), &state.collector->GetCineMemory(), probe);
    // A frame the displays cannot process would image nothing, in silence:
    // refused once its blocks are laid out, before any table is loaded
    // (a table sized from it may not load, and would say so first).
    if (state.sequencerVariables) {
        state.sequencer->GetVariables(true);
        // The sequencer says why on a line of its own, naming no call: the
        // call is named after it. The mode stays set up (a run refuses).
        if (!state.sequencer->Calculate(true))
            kvzLogger::kvzLogHelper(__FILE__, exportName, __LINE__, kvzLogger::LOG_WARN, 0)(
                L"%S: the sequencer could not lay out imaging mode %d with these settings (as said above): "
                L"lumboRunImage will not start it",
                exportName, state.imagingMode);
        if (!lumbo::framesCanBeProcessed(*state.sequencer, *state.sequencerVariables)) {
            state.sequencer.reset();
            return false;
        }
    }
    state.sequencer->UpdateSequencing(true);
    state.collector->SetSequencer(state.sequencer.get());
    return true;
}

void giveBlock(CDisplay* display, CineBlock* block, bool clearFirst)
{
    if (!display)
        return;
    if (clearFirst)
        display->ClearCineBlocks();
    block->Erase();
    display->AddCineBlock(block);
}

// Each display takes the blocks of its index; a colour block joins the RF
// block of the same display.
void assignCineBlocks()
{
    LumboState& state = LumboState::Get();
    const Sequencer& sequencer = *state.sequencer;
    Displays& displays = *state.displays;
    for (unsigned i = 0; CineBlock* block = sequencer.GetBlockByType(udtRF, i); ++i)
        giveBlock(displays.At(static_cast<int>(i)), block, true);
    for (unsigned i = 0; CineBlock* block = sequencer.GetBlockByType(udtColorRF, i); ++i)
        giveBlock(displays.At(static_cast<int>(i)), block, false);
    for (unsigned i = 0; CineBlock* block = sequencer.GetBlockByType(udtMRF, i); ++i)
        giveBlock(displays.OfKind(DISPLAY_M, static_cast<int>(i)), block, true);
    for (unsigned i = 0; CineBlock* block = sequencer.GetBlockByType(udtPWRF, i); ++i)
        giveBlock(displays.OfKind(DISPLAY_SPECTRUM, static_cast<int>(i)), block, true);
}

// False when the mode's sequencer was asked for and could not be set up.
// `given`: what the displays take in place of what those before had.
bool setupModeAndProbe(const char* exportName, bool withSequencer,
                       const std::vector<Displays::Given>* given = nullptr)
{
    LumboState& state = LumboState::Get();
    const KvzProbe* probe = currentProbeEntry();
    VariableReader::m_probe = probe;
    if (state.strategies)
        state.strategies->Create();
    // No processing pass may see the new displays before their cine blocks.
    state.displays->Lock(true);
    state.displays->Create(state.imagingMode, probe, given);
    const bool sequenced = !withSequencer || setupSequencer(exportName);
    if (withSequencer && state.sequencer)
        assignCineBlocks();
    state.displays->Unlock();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver)
        return sequenced;
    if (state.currentProbe.supportsTempAngleSensor()) {
        const std::wstring text = sysutil::GetProfileStringW(L"Settings", L"TeeTempThresh", L"41.0");
        driver->setTeeTemperatureLimit(true, std::wcstod(text.c_str(), nullptr));
    } else {
        driver->clearTeeTemperatureLimit();
    }
    return sequenced;
}

// Stopped here: no collecting pass reads the sequencer's blocks.
void dropMode()
{
    LumboState& state = LumboState::Get();
    state.displays->RemoveAll();
    if (state.sequencer) {
        state.collector->ResetAcquisition();
        state.collector->SetSequencer(nullptr);
        state.sequencer.reset();
    }
}

// The mode set up before a change, to be put back when the change is refused.
struct ModeBefore {
    int number;
    std::wstring baseMode;
    bool setUp;
    std::vector<Displays::Given> given;
};

ModeBefore modeBefore()
{
    LumboState& state = LumboState::Get();
    return {state.imagingMode, state.modeVariables->GetStringVariable("base mode", L""), state.sequencer != nullptr,
            state.displays->GivenByCaller()};
}

// A refused mode changes nothing: the mode before is set up again, its
// displays with the sizes and callbacks they had. Imaging stays stopped
// here; the caller restarts it.
void putBack(const ModeBefore& before)
{
    LumboState& state = LumboState::Get();
    state.imagingMode = before.number;
    lumbo::SetModeVariables(before.number, before.baseMode);
    if (!before.setUp || !setupModeAndProbe("lumboInitMode", true, &before.given))
        dropMode();
}

// A display never sized makes no picture; its frames still reach the cine
// and the raw-data callback, which is all some programs want of a mode.
void warnUnsizedDisplays()
{
    const Displays& displays = *LumboState::Get().displays;
    for (int i = 0; i < displays.Count(); ++i) {
        int width = 0;
        int height = 0;
        displays.At(i)->GetDimensions(&width, &height);
        if (width <= 0 || height <= 0)
            kvzLogger::kvzLogHelper(__FILE__, "lumboRunImage", __LINE__, kvzLogger::LOG_WARN, 0)(
                L"lumboRunImage: display %d (%s) is 0 x 0: it makes no picture until lumboSetDisplayDimensions "
                L"sizes it",
                i, displays.At(i)->GetInfo().m_name.c_str());
    }
}

bool openDriver(KvzDriverBase*& driver)
{
    driver = KvzDriverFactory::getInstance();
    return driver && driver->isHWOpened();
}

} // namespace

std::wstring lumbo::ProbeOffConnector()
{
    LumboState& state = LumboState::Get();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const int code = state.CurrentProbeCode();
    if (!driver || !state.systemVariables || code == -1)
        return {};
    const CVariable<int>* active = state.systemVariables->FindIntVariable("probe connector");
    const int connector = active ? active->GetValue() : 0;
    int codes[3] = {LUMBO_EMPTY_CONNECTOR, LUMBO_EMPTY_CONNECTOR, LUMBO_EMPTY_CONNECTOR};
    driver->readProbeCodes(codes);
    const int there = connector >= 0 && connector <= 2 ? codes[connector] : LUMBO_EMPTY_CONNECTOR;
    if (there == code)
        return {};
    return there == LUMBO_EMPTY_CONNECTOR
               ? platform::wformat(L"the selected probe %d is not on the active connector %d, which is empty", code,
                                   connector)
               : platform::wformat(L"the selected probe %d is not on the active connector %d, which holds probe %d",
                                   code, connector, there);
}

void lumbo::SetupModeAndProbe(const char* exportName, bool withSequencer)
{
    setupModeAndProbe(exportName, withSequencer);
}

void lumbo::SetModeVariables(int mode, const std::wstring& baseMode)
{
    CModeVariableCollection& modes = *LumboState::Get().modeVariables;
    modes.SetModeID(static_cast<imagingMode>(mode));
    VariableChangeSet changed;
    modes.SetVariable("base mode", baseMode, &changed, CVariableCollection::UPDATE_SEND);
}

int lumboInitMode(int mode)
{
    LUMBO_CHANGING_EXPORT(0);
    LumboState& state = LumboState::Get();
    // A number no mode has would be taken by the mode variables as it
    // stands and imaged as some other mode.
    if (mode < 0 || mode >= imagingModeCount)
        return lumbo::Refuse("lumboInitMode", L"lumboInitMode: the system has no imaging mode %d (modes are 0 to %d)",
                             mode, imagingModeCount - 1);
    if (!state.collector || !state.displays || !state.modeVariables)
        return 0;
    // What can be told before anything changes is refused with imaging
    // going on.
    if (const std::wstring why = lumbo::WhyModeCannotImage(mode, *state.modeVariables, state.currentProbe);
        !why.empty())
        return lumbo::Refuse("lumboInitMode", L"lumboInitMode: %s: the mode is not set up", why.c_str());
    const ModeBefore before = modeBefore();
    const bool wasImaging = lumboIsImaging() != 0;
    if (wasImaging)
        lumboStopImage();
    state.imagingMode = mode;
    bool accepted = state.modeVariables->SetModeID(static_cast<imagingMode>(mode));
    if (accepted) {
        if (KvzDriverBase* driver = KvzDriverFactory::getInstance(); driver && driver->isCardOpen())
            driver->phaseAlign(0);
        // Settings that cannot image say why as the sequencer is set up.
        accepted = setupModeAndProbe("lumboInitMode", true);
    }
    if (accepted) {
        const std::wstring why = lumbo::WhyDisplaysCannotShow(mode, *state.displays, state.sequencer.get());
        if (!why.empty())
            lumbo::Refuse("lumboInitMode", L"lumboInitMode: %s: the mode is not set up", why.c_str());
        accepted = why.empty();
    }
    if (!accepted)
        putBack(before);
    // The collecting thread of the run before has ended, and the mode's
    // tables and cine layout are made anew: the C library keeps what the
    // ended threads freed in pools of their own, which a program switching
    // modes for hours would see grow by hundreds of MB.
    malloc_trim(0);
    if (wasImaging && state.sequencer)
        lumboRunImage();
    return accepted ? 1 : 0;
}

int lumboGetCurrentMode(void)
{
    LUMBO_PARAM_EXPORT(0);
    const LumboState& state = LumboState::Get();
    return state.modeVariables ? static_cast<int>(state.modeVariables->GetModeID()) : 0;
}

int lumboRunImage(void)
{
    LUMBO_STARTING_EXPORT(0);
    LumboState& state = LumboState::Get();
    const int motor = lumboGetParam("4d-motor status");
    if (!state.sequencer || !state.collector || !state.modeVariables)
        return lumbo::Refuse("lumboRunImage", L"lumboRunImage: no imaging mode is set up (lumboInitMode first)");
    if (!state.firmwareLoaded && lumboIsConnected())
        return lumbo::Refuse("lumboRunImage", L"lumboRunImage: the hardware's firmware did not load at start-up");
    warnUnsizedDisplays();
    // Running again restarts the acquisition: a collecting pass ends before
    // its blocks are reset.
    state.collector->Stop();
    state.collector->Wait();
    state.collector->ResetAcquisition();
    KvzDriverBase* driver = nullptr;
    if (!openDriver(driver))
        return 1;
    if (driver->isMotorProbe()) {
        state.sequencer->Init3DMotorParams();
        driver->enableMotor(true);
    } else if (!state.currentProbe.supportsTempAngleSensor()) {
        driver->enableMotor(false);
    }
    state.collector->Start();
    state.sequencer->SetupForTransfer(true);
    const int mode = state.imagingMode;
    const bool motorMode = mode == kMode4D || mode == kModeB || mode == kModeM || mode == kModeColour;
    driver->setMotorActive(motor != 0 && motorMode);
    if (state.preRunCallback) {
        const lumbo::ExportGuard::InCallback inCallback;
        state.preRunCallback(state.preRunArgument);
    }
    const auto address = reinterpret_cast<std::uintptr_t>(state.sequencer->GetFirstDMAAddr());
    if (driver->run(static_cast<uint32_t>(address), motor != 0)) {
        if (lumbo::PendingResequence* pending = state.pendingResequence.get())
            pending->ImagingStarted();
        return 1;
    }
    const std::wstring offConnector = lumbo::ProbeOffConnector();
    return lumbo::Refuse("lumboRunImage", L"lumboRunImage: the hardware did not start: %s",
                         offConnector.empty() ? L"the sequence did not load onto it" : offConnector.c_str());
}

void lumbo::StopBoard()
{
    LumboState& state = LumboState::Get();
    KvzDriverBase* driver = nullptr;
    if (openDriver(driver))
        driver->stop();
    if (state.sequencer && state.currentProbe.hasMotor())
        state.sequencer->Init3DMotorParams();
}

void lumbo::StopCollecting()
{
    LumboState& state = LumboState::Get();
    if (state.collector) {
        state.collector->Stop();
        // Once stopped, no collecting pass may still read the blocks that a
        // re-sequencing or a mode change goes on to lay out anew, and no
        // display callback may come after the caller was told imaging stopped.
        // A raw-data callback holds a cine ring the processor may wait for:
        // from there the processor is left to finish its pass.
        state.collector->Wait();
        if (!state.collector->OnCollectingThread())
            state.collector->GetProcessor().Settle();
    }
}

int lumboStopImage(void)
{
    LUMBO_STOPPING_EXPORT(0);
    lumbo::StopBoard();
    lumbo::StopCollecting();
    return 1;
}

int lumboIsImaging(void)
{
    LUMBO_PARAM_EXPORT(0);
    // Stopped only while a restart's layout is calculated.
    if (lumbo::LayoutCalculating())
        return 1;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver && driver->isRunning() ? 1 : 0;
}
