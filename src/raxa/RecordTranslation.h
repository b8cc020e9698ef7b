#pragma once

#include "raxa/raxa.h"
#include "seqbuild/Focus.h"
#include "seqbuild/SequencerCustom.h"
#include "seqbuild/Shoot.h"
#include "sysutil/UCurve.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

// How the program's records become the custom sequencer's entry and line
// descriptions. The units are the sequencer's and pass unchanged; only the
// transmit delay turns from nanoseconds into 25 ns ticks.
namespace raxa {

static_assert(sizeof(raxaTransmitParams) == 800);
static_assert(offsetof(raxaTransmitParams, pulseShape) == 24);
static_assert(offsetof(raxaTransmitParams, manualDelays) == 132);
static_assert(offsetof(raxaTransmitParams, tableIndex) == 648);
static_assert(offsetof(raxaTransmitParams, mask) == 656);
static_assert(offsetof(raxaTransmitParams, txDelay) == 792);
static_assert(sizeof(raxaReceiveParams) == 168);
static_assert(offsetof(raxaReceiveParams, channelMask) == 40);
static_assert(offsetof(raxaReceiveParams, tableIndex) == 64);
static_assert(offsetof(raxaReceiveParams, rxAprCrv) == 76);
static_assert(offsetof(raxaReceiveParams, window) == 100);
static_assert(sizeof(raxaLineInfo) == 8);
static_assert(sizeof(raxaVCAInfo) == 32);
static_assert(sizeof(raxaCurve) == 16);

inline constexpr int kNanosecondsPerTick = 25;

inline UCurve CurveFromRecord(const raxaCurve& curve)
{
    return UCurve(curve.top, curve.mid, curve.btm, curve.vmid);
}

inline Shoot::shootInfo ShootFromTransmit(const raxaTransmitParams& tp)
{
    Shoot::shootInfo shoot;
    shoot.centreElement = tp.centerElement;
    shoot.halfApt = tp.aperture / 2;
    shoot.focusDistance = tp.focusDistance;
    shoot.steeringAngle = tp.angle;
    shoot.vsound = tp.speedOfSound;
    shoot.txFreq = tp.frequency;
    // A text the program did not end within its field stops at the field's end.
    const char* end = std::find(std::begin(tp.pulseShape), std::end(tp.pulseShape), '\0');
    shoot.pulseShape.assign(std::begin(tp.pulseShape), end);
    if (tp.useManualDelays != 0)
        shoot.customDelays.assign(std::begin(tp.manualDelays), std::end(tp.manualDelays));
    if (tp.useMask != 0)
        std::copy(std::begin(tp.mask), std::end(tp.mask), shoot.elementMask.begin());
    return shoot;
}

inline Focus::focusInfo FocusFromReceive(const raxaReceiveParams& rp)
{
    Focus::focusInfo focus;
    focus.centreElement = rp.centerElement;
    focus.halfApt = rp.aperture / 2;
    focus.steeringAngle = rp.angle;
    focus.vsound = rp.speedOfSound;
    focus.numChannels = rp.numChannels;
    focus.weightType = rp.weightType;
    focus.fNumber = rp.fnumber;
    focus.useCustomWindow = rp.useCustomWindow != 0 ? 1 : 0;
    if (rp.applyFocus != 0 && rp.useCustomWindow != 0)
        std::copy(std::begin(rp.window), std::end(rp.window), focus.customWindow.begin());
    return focus;
}

inline customSequenceInfo LineFromRecords(const raxaTransmitParams& tp, const raxaReceiveParams& rp)
{
    customSequenceInfo line;
    line.shootIndex = tp.tableIndex;
    line.focusIndex = rp.tableIndex;
    line.focusCurveDepth = rp.maxApertureDepth;
    line.acquisitionDepth = rp.acquisitionDepth;
    line.startDepth = rp.saveDelay;
    line.delayLineTempo = rp.rxBeamFormingDelay;
    line.lateralGainOffset = rp.lgcValue;
    line.channelMask0 = rp.channelMask[0];
    line.channelMask1 = rp.channelMask[1];
    line.useDynamicCurve = rp.applyFocus != 0;
    line.decimationShift = rp.decimation;
    line.soundVelocity = rp.speedOfSound;
    line.lineDuration = rp.customLineDuration;
    line.gainEntry = rp.tgcSel;
    line.dynamicCurve = CurveFromRecord(rp.rxAprCrv);
    line.sync = tp.sync;
    line.repeat = tp.txRepeat;
    line.tempoBeforeShoot = tp.txDelay / kNanosecondsPerTick;
    return line;
}

} // namespace raxa
