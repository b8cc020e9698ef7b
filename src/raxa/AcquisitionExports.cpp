#include "raxa/raxa.h"

#include "hwdriver/KvzDriverBase.h"
#include "raxa/Collector.h"
#include "raxa/SdkState.h"
#include "seqbuild/SequencerCustom.h"
#include "sysutil/CineBlock.h"
#include "sysutil/DataBlock.h"

#include <cstdint>
#include <cstdio>

namespace {

using raxa::SdkState;

// One poll of the sync-notify threads: a pending event is cleared and told.
void raxaPollSyncEvent()
{
    KvzDriverBase* driver = SdkState::Driver();
    raxa::Collector* collector = SdkState::Get().collector.get();
    if (!driver || !collector)
        return;
    auto access = SdkState::DriverAccess();
    const bool pending = driver->pollBnc();
    driver->ackBnc();
    access.unlock();
    if (pending)
        collector->notify(nullptr, 0);
}

} // namespace

int raxaRunImage(void)
{
    auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    if (!driver)
        return 0;
    const bool motor = driver->isMotorProbe();
    SdkState& state = SdkState::Get();
    if (!state.sequencer || !state.collector || driver->isRunning())
        return 0;
    // A collector still running from a run the hardware refused finishes its
    // pass before the blocks it reads are reset.
    access.unlock();
    state.collector->stop();
    access.lock();
    state.collector->reset();
    const raxaVCAInfo& vca = state.vcaSettings;
    driver->loadVCA(vca.amplification, vca.activetermination, vca.inclamp, vca.LPF, vca.lnaIntegratorEnable,
                    vca.pgaIntegratorEnable, vca.hpfDigitalEnable, vca.hpfDigitalValue);
    if (!driver->isHWOpened())
        return 1;
    if (motor)
        state.sequencer->Init3DMotorParams();
    driver->enableMotor(motor);
    state.collector->start();
    state.sequencer->SetupForTransfer(true);
    const auto address = reinterpret_cast<std::uintptr_t>(state.sequencer->GetFirstDMAAddr());
    if (!driver->run(static_cast<std::uint32_t>(address), true)) {
        std::fputs("runImage(): error starting pipeline\n", stderr);
        return 0;
    }
    return 1;
}

int raxaStopImage(void)
{
    auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    SdkState& state = SdkState::Get();
    if (!driver || !state.sequencer || !state.collector || !driver->isRunning())
        return 0;
    if (driver->isHWOpened())
        driver->stop();
    // A callback waiting for its turn at the driver would never let the
    // collector end.
    access.unlock();
    state.collector->stop();
    return 1;
}

void raxaSetCallback(raxaNewFrameCallback callback, void* user)
{
    if (raxa::Collector* collector = SdkState::Get().collector.get())
        collector->setCallback(callback, user);
}

const char* raxaGetCineStart(int blockIndex)
{
    const CineBlock* cine = SdkState::Get().CineOf(blockIndex);
    return cine ? reinterpret_cast<const char*>(cine->GetStartAddr()) : nullptr;
}

int raxaGetCollectedFrameCount(void)
{
    const raxa::Collector* collector = SdkState::Get().collector.get();
    const Sequencer* sequencer = collector ? collector->sequencer() : nullptr;
    if (!sequencer)
        return 0;
    for (const auto& [type, blocks] : sequencer->GetDatablocks()) {
        if (blocks.empty() || !blocks.front())
            continue;
        const DataBlock& first = *blocks.front();
        const CineBlock* cine = first.GetCineBlock();
        return first.GetSize() != 0 && cine ? cine->GetFrameCount() : 0;
    }
    return 0;
}

void raxaEnableSyncNotify(int enable)
{
    raxa::SyncNotifier& notifier = SdkState::Get().syncNotifier;
    if (enable != 0)
        notifier.start(raxaPollSyncEvent);
    else
        notifier.stop();
}
