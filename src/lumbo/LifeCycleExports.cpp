#include "lumbo/lumbo.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Strategy/StrategyCollection.h"
#include "adaptfilt/ASRFilter.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "imgchain/mapCollections.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/Collector.h"
#include "lumbo/Displays.h"
#include "lumbo/ErrorStream.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/ImageRects.h"
#include "lumbo/LumboState.h"
#include "lumbo/PendingResequence.h"
#include "lumbo/Refusal.h"
#include "lumbo/SdkApplication.h"
#include "lumbo/ShutdownAtExit.h"
#include "seqbuild/CSequencerVariables.h"
#include "sysutil/kvzPath.h"
#include "variables/CProbeCollection.h"

#include <malloc.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using lumbo::LumboState;

// The acquisition memory over the driver's kernel buffer.
constexpr unsigned kDmaBytes = 0x3000000;

std::wstring widen(const char* text)
{
    return text ? std::wstring(text, text + std::char_traits<char>::length(text)) : std::wstring();
}

// The files without which the SDK cannot image, below the settings folder.
constexpr const char* kConfigurationFiles[] = {
    "config/displays.xml", "config/probes.xml", "config/sequencer.xml", "config/strategies.xml",
    "presets/imaging.lst.xml", "presets/imaging.set.xml",
};

// The settings folder as the folders below it are formed from it: a path
// given without its separator gets one. Empty when the folder does not
// hold the configuration (logged, naming what is missing).
std::string settingsFolder(const char* settingsPath)
{
    std::string folder = settingsPath ? settingsPath : "";
    if (folder.empty()) {
        lumbo::Refuse("lumboInit", L"lumboInit: no settings folder was given");
        return {};
    }
    if (folder.back() != '/')
        folder += '/';
    std::error_code error;
    for (const char* file : kConfigurationFiles) {
        if (!std::filesystem::is_regular_file(folder + file, error)) {
            lumbo::Refuse("lumboInit", L"lumboInit: the settings folder %S does not hold the configuration: %S is missing",
                          folder.c_str(), file);
            return {};
        }
    }
    return folder;
}

void setFolders(const std::wstring& settings, const char* firmwarePath, const char* lutPath)
{
    kvzPath::setPath(kvzPath::Luts, widen(lutPath));
    kvzPath::setPath(kvzPath::Settings, settings + L"config/");
    kvzPath::setPath(kvzPath::UserSettings, settings + L"config/");
    kvzPath::setPath(kvzPath::Imaging, settings + L"presets/imaging/");
    kvzPath::setPath(kvzPath::UserImaging, settings + L"presets/imaging/");
    kvzPath::setPath(kvzPath::PresetRoot, settings + L"presets/");
    for (int id : {kvzPath::ActiveProtocol, kvzPath::UserProtocols, kvzPath::BaseProtocol,
                   kvzPath::CommonBaseProtocol})
        kvzPath::setPath(id, L"");
    kvzPath::setPath(kvzPath::Maps, settings + L"map/");
    kvzPath::setPath(kvzPath::Firmware, widen(firmwarePath));
}

void loadModeVariables(CModeVariableCollection& modes)
{
    for (ESource source : {SOURCE_IMAGING, SOURCE_GUI, SOURCE_MAP})
        modes.LoadVariablesList(source, true, nullptr);
    for (ESource source : {SOURCE_IMAGING, SOURCE_MAP, SOURCE_GUI})
        modes.LoadDefaultValues(source);
    modes.LockOptimizations();
    // A settings file's depth is the depth acquired, not only the one shown.
    lumbo::FitImageRectsToDepths(modes);
}

// The connectors' probe codes go into the system variables without a
// strategy running: the change set is dropped.
void readProbeCodes(KvzDriverBase& driver, CSystemVariableCollection& system)
{
    int codes[3] = {31, 31, 31};
    driver.readProbeCodes(codes);
    VariableChangeSet discarded;
    const char* names[3] = {"probe id 0", "probe id 1", "probe id 2"};
    for (int i = 0; i < 3; ++i)
        system.SetVariable(names[i], codes[i], &discarded, CVariableCollection::UPDATE_NONE);
    system.SetVariable("mux version", driver.getMuxVersion(), &discarded, CVariableCollection::UPDATE_NONE);
}

// The variable ids of the imaging list the mode variables read, in file order.
std::vector<std::string> readParameterList()
{
    std::vector<std::string> names;
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::PresetRoot, L"imaging.lst.xml"), true))
        return names;
    const kvzXMLNode variables = file.getRootElement().getChildByName(L"variables", false);
    if (!variables.isValid())
        return names;
    for (kvzXMLNode child = variables.getFirstChild(); child.isValid(); ++child) {
        std::string id = child.getAttributeANSI(L"id", "");
        if (!id.empty())
            names.push_back(std::move(id));
    }
    return names;
}

void loadColourMaps()
{
    const std::pair<MapCollection*, const wchar_t*> maps[] = {
        {&mapCollections::m_velocityMaps, L"Velocity"},
        {&mapCollections::m_velocityVarianceMaps, L"Velocity Variance"},
        {&mapCollections::m_powerMaps, L"Power"},
        {&mapCollections::m_directionalPowerMaps, L"Directional Power"},
        {&mapCollections::m_tdiMaps, L"TDI"},
        {&mapCollections::m_flowMaps, L"BFI"},
        {&mapCollections::m_elastoMaps, L"Elasto"},
    };
    for (const auto& [collection, folder] : maps)
        collection->load(kvzPath::getPath(kvzPath::Maps, folder), false);
}

// The exit's halt of the SDK where the exiting thread is one the shut-down
// would wait for (ShutdownAtExit): told on that thread what it is, the
// halt (on a thread of the SDK's, holding it) stops imaging and lets the
// other threads come to rest, waiting for none that the exiting one is.
std::vector<std::function<void()>> haltAtExit()
{
    const bool collecting = LumboState::Get().collector && LumboState::Get().collector->OnCollectingThread();
    const bool processing =
        lumbo::ExportGuard::OnSdkThread() && !lumbo::ExportGuard::HeldByThisThread() && !collecting;
    LumboState& state = LumboState::Get();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    // A signal's handler came halfway through an export, maybe within a
    // call into the driver: its objects are not destroyed at exit, where
    // they would wait for the locks that call holds.
    if (lumbo::ExportGuard::WithinExportHere())
        KvzDriverFactory::leaveToProcessEnd();
    lumbo::Collector* collector = state.collector.get();
    if (!collector)
        return {};
    return {
        [collector, driver] {
            collector->Stop();
            if (driver && driver->isRunning())
                driver->stop();
        },
        [collector, collecting] {
            if (!collecting)
                collector->AwaitRest();
        },
        [collector, processing] {
            if (!processing)
                collector->GetProcessor().Settle();
        },
        [] {
            if (const lumbo::PendingResequence* pending = LumboState::Get().pendingResequence.get())
                pending->AwaitLayout();
        },
    };
}

} // namespace

int lumboIsConnected(void)
{
    LUMBO_PARAM_EXPORT(0);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver && driver->isHWOpened() ? 1 : 0;
}

int lumboInit(int cineSize, const char* firmwarePath, const char* settingsPath, const char* reservedText,
              const char* lutPath, int usmVersion, int pciVersion, int systemFlag, int reservedValue, int channels)
{
    LUMBO_CHANGING_EXPORT(0);
    (void)reservedText;
    (void)reservedValue;
    // Whatever the start-up ends with, the objects it made are shut down
    // at exit before the static objects below them go.
    const lumbo::ShutdownAtExit atExit(lumboShutdown, haltAtExit);
    lumbo::ErrorStream::EnsureSomeoneListens();
    // Arguments out of their ranges change nothing, a running start-up
    // included.
    if (cineSize < 0)
        return lumbo::Refuse(__func__, L"%S: a cine memory of %d bytes: it is 0 (none) or more", __func__, cineSize);
    if (channels != 32 && channels != 64)
        return lumbo::Refuse(__func__, L"%S: %d receive channels: the hardware has 32 or 64", __func__, channels);
    // A folder without the configuration is told before the running
    // session is shut down: it goes on as it was.
    const std::string settings = settingsFolder(settingsPath);
    if (settings.empty())
        return 0;
    lumboShutdown();
    lumbo::SdkApplication::Ensure();

    // The board decides which driver talks to it: a driver of another
    // generation would program registers it does not have. The caller's
    // generation serves only where the factory cannot tell (a kit of the
    // caller's own).
    const int boardGeneration = KvzDriverFactory::boardGeneration();
    if (boardGeneration < 0)
        return 0;
    if (boardGeneration > 0)
        usmVersion = boardGeneration;
    KvzDriverBase* driver = KvzDriverFactory::newDriver(usmVersion);
    if (!driver)
        return lumbo::Refuse("lumboInit", L"lumboInit: no driver serves hardware of generation %d", usmVersion);
    LumboState::Get().hardwareGeneration = usmVersion;
    const int systemType = usmVersion == 3 || usmVersion == 4 ? 5 : (systemFlag ? 3 : 2);
    driver->setHardwareConfig(pciVersion, systemType, channels);
    if (!lumboIsConnected() && !driver->InitHW(true))
        return lumbo::Refuse("lumboInit", L"lumboInit: the hardware could not be opened");

    setFolders(widen(settings.c_str()), firmwarePath, lutPath);

    LumboState& state = LumboState::Get();
    state.modeVariables = std::make_unique<CModeVariableCollection>();
    state.systemVariables = std::make_unique<CSystemVariableCollection>();
    state.displays = std::make_unique<lumbo::Displays>();
    state.collector = std::make_unique<lumbo::Collector>();
    state.sequencerVariables = std::make_unique<CSequencerVariables>();
    state.strategies = std::make_unique<StrategyCollection>();
    lumbo::ShutdownAtExit::Started();

    loadModeVariables(*state.modeVariables);
    state.systemVariables->Load();
    readProbeCodes(*driver, *state.systemVariables);
    CProbeCollection::getInstance().Load(LOAD_ALL, usmVersion);
    state.currentProbe = KvzProbe();

    CModeVariableCollection* modes = state.modeVariables.get();
    state.sequencerVariables->Load(SEQ_IMAGING, {{SOURCE_IMAGING, modes},
                                                 {SOURCE_MAP, modes},
                                                 {SOURCE_GUI, modes},
                                                 {SOURCE_SYSTEM, state.systemVariables.get()}});
    state.parameters = readParameterList();
    state.collector->Setup(state.displays.get(), driver->getWinDriverHandle(),
                           static_cast<std::uint32_t>(driver->getCardHandle()), kDmaBytes,
                           static_cast<unsigned>(cineSize > 0 ? cineSize : 0));
    state.strategies->Initialize({{SOURCE_IMAGING, modes}, {SOURCE_MAP, modes}, {SOURCE_GUI, modes}});
    loadColourMaps();
    state.displays->Load();
    ASRFilter::setEnabled(true);

    state.firmwareLoaded = driver->LoadPCI(true, false, false, false);
    if (!state.firmwareLoaded)
        return lumbo::Refuse("lumboInit",
                             L"lumboInit: the firmware did not load from %S: parameters and presets answer, "
                             L"imaging does not start",
                             firmwarePath ? firmwarePath : "");
    return 1;
}

void lumboShutdown(void)
{
    // Past the exit's own shut-down (a program's atexit registered before
    // the start-up runs after it) the objects below the SDK may be gone.
    if (lumbo::ShutdownAtExit::Ended())
        return;
    // Past the calling thread's thread-local objects (an exit handler, or
    // a destructor at a thread's end): the mutexes the shut-down takes
    // keep their records there.
    if (lumbo::ShutdownAtExit::PastThreadLocals() && !lumbo::ShutdownAtExit::InOtherProcess() &&
        !lumbo::ExportGuard::SdkThreadEnded()) {
        // Within a callback or an export only an exit() comes past them:
        // the exit's end of the SDK, which waits for no thread the exiting
        // one holds up.
        if (lumbo::ShutdownAtExit::ExitingThreadIsAwaited())
            lumbo::ShutdownAtExit::EndAtExit();
        else
            std::thread(lumboShutdown).join();
        return;
    }
    LUMBO_CHANGING_EXPORT();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    LumboState& state = LumboState::Get();
    // Imaging stops before anything its threads read goes away.
    if (state.collector)
        state.collector->Stop();
    if (driver && driver->isRunning())
        driver->stop();
    state.Reset();
    if (driver) {
        driver->enableMotor(false);
        driver->closeHW();
    }
    KvzDriverFactory::destroyInstance();
    // The start-up's memory (tables, cine and acquisition memory, the
    // displays' buffers) is free again, but the C library keeps what it
    // freed for the process: a program that starts again and again would
    // hold tens of MB more with every cycle.
    malloc_trim(0);
    lumbo::SdkApplication::Release();
    lumbo::ShutdownAtExit::Released();
}
