#pragma once

#include "raxa/SyncNotifier.h"
#include "raxa/raxa.h"
#include "sysutil/KvzProbe.h"

#include <memory>
#include <mutex>

class CineBlock;
class KvzDriverBase;
class SequencerCustom;

namespace raxa {

class Collector;

// The SDK's one process-wide state. The research program calls the exports
// from one thread, so the state takes no lock; the driver stays with the
// driver factory and is reached through it.
class SdkState {
public:
    static SdkState& Get();
    // The factory's current driver; null before raxaInit and after raxaShutdown.
    static KvzDriverBase* Driver();

    SdkState();
    ~SdkState();
    SdkState(const SdkState&) = delete;
    SdkState& operator=(const SdkState&) = delete;

    bool HasProbe() const { return selectedProbe.getId() != -1; }
    // The cine ring of the sequencer's data block at that index, counting
    // over the whole data-block map; null past its end, for a block without
    // one, or without a sequencer.
    const CineBlock* CineOf(int blockIndex) const;
    // The driver's register sequences must not interleave: the exports that
    // reach it and the sync-notify threads hold this while they do. Never
    // held while a thread of the SDK is joined, nor while a callback runs.
    static std::unique_lock<std::recursive_mutex> DriverAccess();

    std::unique_ptr<Collector> collector;
    // Created on the collector's memories and on selectedProbe, which it
    // keeps by pointer: it goes before both.
    std::unique_ptr<SequencerCustom> sequencer;
    // The probe last read from probes.xml; id -1 while none is selected.
    KvzProbe selectedProbe;
    raxaVCAInfo vcaSettings{};
    std::recursive_mutex driverMutex;
    // Reads the driver and the collector: declared last, so that it ends
    // first.
    SyncNotifier syncNotifier;
};

} // namespace raxa
