#include "seqbuild/Sequencer.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/KvzProbe.h"

namespace {

// Where the multiplexer selections and the channel masks lie in an entry,
// counted from the start of parameter group 1.
constexpr int kMuxFirstBit = 304;
constexpr int kMuxMaskBit = 464;

const Focus* focusAt(const FocusTable* table, int index)
{
    if (!table || index < 0 || index >= table->getFocusCount())
        return nullptr;
    return table->getFocus(static_cast<unsigned>(index));
}

} // namespace

void Sequencer::finishRaylineTable(const std::vector<SeqRLPrms>& table)
{
    const size_t n = table.size();
    for (size_t i = 0; i < n; ++i) {
        const SeqRLPrms& line = table[i];
        const SeqRLPrms& next = table[(i + 1) % n];
        const int tgc =
            line.tgcId >= 0 ? line.tgcId : GetTGCLine(line.iLine, line.lineType, next.lineType, line.iFocus);
        setRaylineParams(static_cast<int>(i), tgc, line, next, i + 1 == n);
    }
    m_raylines = table;
}

bool Sequencer::setRaylineParams(int i, int tgcIndex, const SeqRLPrms& rl, const SeqRLPrms& next, bool last)
{
    if (!m_raylineParams)
        return true;
    RaylineParameterSet& set = *m_raylineParams;
    auto put = [&](int parameter, int value) { set.setParameter(i, 0, parameter, value); };
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    const Focus* focus = focusAt(m_focusTable.get(), rl.rxId);
    const Focus* nextFocus = focusAt(m_focusTable.get(), next.rxId);

    put(rpFrameFlags, (next.sync != 0 ? 8 : 0) | (last ? 3 : 0));
    put(rpRaylineTestPoints, i == 0 ? 1 : 0);
    put(rpBaseShootData, m_shootTable ? m_shootTable->getAddress(next.txId) : 0);
    if (driver && (driver->getPciVersion() == 4 || driver->getPciVersion() == 3))
        put(rpRepeatShoot, rl.repeatShoot);
    put(rpTnTeeDuplexTriplex, 0);
    put(rpTnTeeRaylineMode, rl.teeMode);
    put(rpLineDuration, rl.lineDuration);
    put(rpBaseL2L, 0);
    put(rpCountL2L, rl.countL2L);
    put(rpTempLoadMux, rl.lineDuration - 250);
    put(rpBaseGainCoefs, m_gainTable ? m_gainTable->getTGCBaseAddr(tgcIndex) : 0);
    put(rpCountGainCoefs, m_gainTable ? m_gainTable->getTGCSize(tgcIndex) : 0);
    put(rpTgcOffset, rl.tgcOffset);
    // A line must name an existing focus; one that does not keeps its
    // delay-line fields rather than reading past the table.
    if (focus) {
        put(rpBaseDL, m_focusTable->getAddress(static_cast<unsigned>(rl.rxId)));
        put(rpCountDL, focus->getFocusSize() - 1);
        put(rpLoadValueDL, focus->getLoadFiFoValue() + m_dlLoadOffset);
    }
    put(rpOutScaleL2L, rl.l2lScale);
    put(rpCoefL2L, 16);
    put(rpAccumALPI, 0);
    put(rpAccumL2L, rl.l2lAccum);
    put(rpPIFlashSuppress, rl.flashSuppress);
    put(rpDspInt, 12);
    if (nextFocus) {
        const int channels = getChannelCount();
        if (rl.cw != 0)
            set.writeMuxCW(i, nextFocus->getMuxId(), nextFocus->getMuxSelection(), kMuxFirstBit,
                           channels == 64 ? 32 : channels);
        else
            set.writeMux(i, nextFocus->getMuxId(), nextFocus->getMuxSelection(), next.channelMask[0],
                         next.channelMask[1], kMuxFirstBit, kMuxMaskBit, channels);
    }
    put(rpContinuousWave, rl.cw);
    put(rpContinuousWaveHW, rl.cw);
    put(rpTempoBeforeShoot, rl.tbs);
    put(rpTempoBeforeDL, rl.tbdl);
    put(rpTempoUsDataRF, rl.tbfsave);
    put(rpTempoBeforeSavingUsData, rl.tbsave);
    put(rpEnableReception, rl.tinhib);
    put(rpUsDataSel, rl.dataSel);
    put(rpUsDataCount, rl.samples);
    put(rpBoundMin, -2048);
    put(rpBoundMax, 2047);
    put(rpBoundActivate, 0);
    put(rpRfMode, rl.rfMode);
    put(rpRfHeaderID, rl.hdrId);
    put(rpRfHeader, rl.hasHeader);
    put(rpRfDecim, rl.rfDecim);
    put(rpRfFrameTag, rl.tag);
    put(rpMaxFrameNumInVol, rl.maxCounter);
    if (driver && driver->getModuleVersion() >= 4 && m_probe && m_probe->supportsDIZE()) {
        if (i == 0)
            put(rpDizeMuxTableStartAddr, 0);
        put(rpDizeMuxPostIncEnable, 1);
        put(rpDizeMuxDelay, rl.dizeMuxDelay);
        put(rpDizeMuxEnable, 1);
    }
    return true;
}

int Sequencer::GetChannelsEnableBits(const Focus*, int) const
{
    return 0;
}
