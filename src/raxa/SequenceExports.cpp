#include "raxa/raxa.h"

#include "raxa/Collector.h"
#include "raxa/RecordTranslation.h"
#include "raxa/SdkState.h"
#include "seqbuild/SequencerCustom.h"
#include "sysutil/CineBlock.h"

#include <cstdio>

namespace {

using raxa::SdkState;

SequencerCustom* raxaSequencer()
{
    return SdkState::Get().sequencer.get();
}

} // namespace

int raxaBeginSequence(void)
{
    const auto access = SdkState::DriverAccess();
    SdkState& state = SdkState::Get();
    if (!state.sequencer || !state.collector || !state.HasProbe()) {
        std::fputs("beginSequence(): needs to be initialized\n", stderr);
        return 0;
    }
    state.sequencer->EnableDriver(true);
    state.collector->reset();
    return state.sequencer->BeginSequence(true) ? 1 : 0;
}

int raxaAddTransmit(raxaTransmitParams tp)
{
    const auto access = SdkState::DriverAccess();
    SequencerCustom* sequencer = raxaSequencer();
    return sequencer && sequencer->AddShoot(raxa::ShootFromTransmit(tp)) ? 1 : 0;
}

int raxaAddReceive(raxaReceiveParams rp)
{
    const auto access = SdkState::DriverAccess();
    SequencerCustom* sequencer = raxaSequencer();
    if (!sequencer)
        return 0;
    Focus::focusInfo focus = raxa::FocusFromReceive(rp);
    return sequencer->AddFocus(focus, rp.maxApertureDepth, rp.applyFocus != 0, raxa::CurveFromRecord(rp.rxAprCrv))
               ? 1
               : 0;
}

int raxaAddLine(raxaTransmitParams tp, raxaReceiveParams rp, raxaLineInfo* out)
{
    const auto access = SdkState::DriverAccess();
    SequencerCustom* sequencer = raxaSequencer();
    if (!sequencer)
        return 0;
    Focus::focusInfo focus = raxa::FocusFromReceive(rp);
    customOutputInfo output;
    const bool added =
        sequencer->AddCustomLine(0, focus, raxa::ShootFromTransmit(tp), raxa::LineFromRecords(tp, rp), output);
    if (out) {
        out->lineSize = output.lineSize;
        out->lineDuration = output.lineDuration;
    }
    return added ? 1 : 0;
}

int raxaEndSequence(void)
{
    const auto access = SdkState::DriverAccess();
    SdkState& state = SdkState::Get();
    if (!state.sequencer || !state.collector)
        return -1;
    const int frameSize = state.sequencer->EndSequence(0);
    if (frameSize < 0)
        return -1;
    if (!state.collector->attach(state.sequencer.get()))
        return 0;
    return frameSize;
}

int raxaAddTGC(const raxaCurve* curve, int depth, double percent)
{
    SequencerCustom* sequencer = raxaSequencer();
    if (!sequencer || !curve)
        return 0;
    return sequencer->AddTGC(raxa::CurveFromRecord(*curve), depth, percent) ? 1 : 0;
}

int raxaAddTGCFixed(double percent)
{
    SequencerCustom* sequencer = raxaSequencer();
    return sequencer && sequencer->AddTGC(percent) ? 1 : 0;
}

void raxaClearTGCs(void)
{
    if (SequencerCustom* sequencer = raxaSequencer())
        sequencer->ClearTGCs();
}

int raxaSetDelayReadBack(const char* file)
{
    SequencerCustom* sequencer = raxaSequencer();
    return sequencer && sequencer->SetDelayReadBack(file) ? 1 : 0;
}

void raxaCloseDelayReadBack(void)
{
    if (SequencerCustom* sequencer = raxaSequencer())
        sequencer->CloseDelayReadBack();
}

int raxaGetFrameSize(void)
{
    const SequencerCustom* sequencer = raxaSequencer();
    return sequencer ? sequencer->GetFrameSize() : 0;
}

double raxaGetFrameRate(void)
{
    const SequencerCustom* sequencer = raxaSequencer();
    return sequencer ? sequencer->GetFR(false) : 0.0;
}

int raxaGetMaxFrameCount(void)
{
    // The frames a program may read from raxaGetCineStart(0): the ring in
    // cine memory, not the sequencer's DMA block, which may be far larger.
    const CineBlock* cine = SdkState::Get().CineOf(0);
    return cine ? static_cast<int>(cine->GetMaxFrames()) : 0;
}
