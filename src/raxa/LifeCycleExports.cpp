#include "raxa/raxa.h"

#include "hwdriver/KvzDriverBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "raxa/Collector.h"
#include "raxa/RaxaMemory.h"
#include "raxa/SdkState.h"
#include "seqbuild/SequencerCustom.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzPath.h"
#include "variables/CProbeCollection.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using raxa::SdkState;

// Each byte of the program's text is one Latin-1 character.
std::wstring raxaWidenLatin1(const char* text)
{
    std::wstring wide;
    for (const char* c = text; c && *c; ++c)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return wide;
}

void raxaEnsureApplication()
{
    // Qt keeps a reference to the count for the application's lifetime.
    static int argumentCount = 0;
    if (!QCoreApplication::instance())
        new QCoreApplication(argumentCount, nullptr);
}

// The board code the driver is configured with: every third- and
// fourth-generation module has the one board; the second has two.
int raxaBoardCode(int moduleVersion, int hv)
{
    if (moduleVersion == 3 || moduleVersion == 4)
        return 5;
    return hv != 0 ? 3 : 2;
}

int raxaDefaultAmplification(int moduleVersion)
{
    switch (moduleVersion) {
    case 2: return 5;
    case 3: return 30;
    case 4: return 10;
    default: return 0;
    }
}

int raxaFail(const char* line)
{
    std::fputs(line, stderr);
    return 0;
}

} // namespace

int raxaIsInitialized(void)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    return driver && driver->isHWOpened() ? 1 : 0;
}

int raxaIsImaging(void)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    return driver && driver->isRunning() ? 1 : 0;
}

int raxaInit(const char* firmwarePath, int pciVersion, int usModuleVersion, int hv, int channels, int cw,
             int cineSize, int dmaSize)
{
    const std::wstring folder = raxaWidenLatin1(firmwarePath);
    SdkState& state = SdkState::Get();
    state.selectedProbe = KvzProbe();
    raxaEnsureApplication();
    raxaShutdown();
    const auto access = SdkState::DriverAccess();

    for (const int key : {kvzPath::UserSettingsRoot, kvzPath::Firmware, kvzPath::Settings})
        kvzPath::setPath(key, folder);

    KvzDriverBase* driver = KvzDriverFactory::newDriver(usModuleVersion);
    if (!driver)
        return raxaFail("init(): could not create driver\n");
    CProbeCollection::getInstance().Load(LOAD_ALL, usModuleVersion);
    driver->setHardwareConfig(pciVersion, raxaBoardCode(usModuleVersion, hv), channels);
    if (!driver->isHWOpened() && !driver->InitHW(true))
        return raxaFail("init(): could not find ultrasound electronics\n");
    if (!driver->LoadPCI(true, cw == 1, false, false))
        return raxaFail("init(): could not load firmware\n");

    state.collector = std::make_unique<raxa::Collector>();
    state.collector->initMemory(driver->getWinDriverHandle(), static_cast<std::uint32_t>(driver->getCardHandle()),
                                raxa::DmaBytes(dmaSize), raxa::CineBytes(cineSize));
    state.sequencer = std::make_unique<SequencerCustom>();
    state.sequencer->Create(&state.collector->dmaMemory(), &state.collector->cineMemory(), &state.selectedProbe);

    raxaVCAInfo defaults{};
    defaults.amplification = raxaDefaultAmplification(usModuleVersion);
    defaults.activetermination = 4;
    defaults.inclamp = 1600;
    defaults.LPF = 1;
    defaults.lnaIntegratorEnable = 1;
    defaults.pgaIntegratorEnable = 1;
    defaults.hpfDigitalEnable = 0;
    defaults.hpfDigitalValue = 10;
    raxaSetVCAInfo(defaults);
    return 1;
}

void raxaShutdown(void)
{
    SdkState& state = SdkState::Get();
    if (raxaIsImaging())
        raxaStopImage();
    if (state.collector)
        state.collector->stop();
    state.syncNotifier.stop();
    const auto access = SdkState::DriverAccess();
    // The DMA memory is unlocked through the card's kernel driver handle:
    // it goes, with the sequencer built on it, before the card is closed.
    state.sequencer.reset();
    state.collector.reset();
    if (KvzDriverBase* driver = SdkState::Driver())
        driver->closeHW();
    KvzDriverFactory::destroyInstance();
}
