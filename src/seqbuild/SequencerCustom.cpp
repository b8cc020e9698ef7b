/*
 * Assembles a sequence line by line from shoots, focuses and gain curves supplied by the caller.
 * Gain curves come first, since BeginSequence refuses to start without one; lines are then added,
 * and EndSequence sizes the data block and loads everything. AddRayline collects the records in
 * m_list and sums m_frameSize and m_sequenceTime, from which EndSequence derives the frame layout
 * and rate. Motor settings and the delay read-back file have to be in place before EndSequence to
 * take effect.
 */
#include "seqbuild/SequencerCustom.h"

#include "hwdriver/DmaControllerBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterMap.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/ShootTable.h"
#include "seqbuild/TimeDelays.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr int kMaxMotorWords = 4096;
// At 40 MHz one sample lasts 25 ns, the tick used for line durations, so a sample count can serve
// directly as a duration.
constexpr int kSamplingFrequency = 40000000;

} // namespace

SequencerCustom::SequencerCustom()
{
    m_motorTable.reserve(kMaxMotorWords);
}

SequencerCustom::~SequencerCustom()
{
    CloseDelayReadBack();
}

void SequencerCustom::Init3DMotorParams()
{
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance())
        driver->setMotorSweep(1, m_framesPerVolume * m_stepsPerFrame / 2, 0);
}

void SequencerCustom::AddImageSpaces()
{
    Sequencer::AddImageSpaces();
    m_dataBlocks[udtRF].push_back(std::make_unique<DataBlock>());
}

bool SequencerCustom::SetPower(int power, int maxPlusVoltage, int maxMinusVoltage)
{
    m_power = power;
    m_maxPlusVoltage = maxPlusVoltage;
    m_maxMinusVoltage = maxMinusVoltage;
    return true;
}

// Only stores the settings; EndSequence acts on them when it builds the motor table.
void SequencerCustom::SetupMotor(bool enable, int framesPerVolume, int stepsPerFrame)
{
    m_motorStatus = enable ? 1 : 0;
    m_framesPerVolume = framesPerVolume;
    m_stepsPerFrame = stepsPerFrame;
}

void SequencerCustom::ClearTGCs()
{
    if (m_gainTable)
        m_gainTable->deleteAll();
}

bool SequencerCustom::AddTGC(double level)
{
    if (!m_gainTable) {
        std::fputs("SequencerCustom::AddTGC() Gain table does not exist\n", stderr);
        return false;
    }
    // Full scale is level 1, which gives 1023; 0.5 gives 511. The same value in all four places
    // makes the gain flat over depth.
    const int a = static_cast<int>(level * 1023);
    m_gainTable->addLinear(a, a, a, a, 100);
    m_gainTable->buildDataTableToLoad();
    return true;
}

bool SequencerCustom::AddTGC(const UCurve& curve, int depth, double offset)
{
    if (!m_gainTable) {
        std::fputs("SequencerCustom::AddTGC() Gain table does not exist\n", stderr);
        return false;
    }
    m_gainTable->setPWGainOffset(static_cast<int>(offset * 100));
    // The curve length grows by one for each 335 units of depth and stops at 2040, reached at
    // 683400.
    m_gainTable->addCurve(curve, std::min(depth / 335, 2040), 0, 0);
    m_gainTable->buildDataTableToLoad();
    return true;
}

bool SequencerCustom::BeginSequence(bool newFrame)
{
    // Gain curves are kept from one sequence to the next, unlike the shoots and focuses cleared
    // below. ClearTGCs is what removes them.
    if (!m_gainTable || m_gainTable->getNumCurves() == 0) {
        std::fputs("SequencerCustom::BeginSequence() No gain table entries available\n", stderr);
        return false;
    }
    if (m_shootTable)
        m_shootTable->deleteAll();
    if (m_focusTable)
        m_focusTable->deleteAll();
    // Cleared after the focus table, because focus entries were added with plain pointers to these
    // functions.
    m_curves.clear();
    // Reset, not only zeroed: the table takes its entry size from the
    // driver's layout there, and a shorter sequence must not keep the lines
    // of a longer one before it.
    if (m_raylineParams)
        m_raylineParams->resetTable();
    if (m_dmaController) {
        SetupSequencing(false);
        m_dmaController->reset();
        m_dmaController->addBlock(ltRF, 0, 1);
    }
    m_list.clear();
    m_newFrame = newFrame;
    m_frameSize = 0;
    m_sequenceTime = 0;
    return true;
}

bool SequencerCustom::AddShoot(const Shoot::shootInfo& description)
{
    if (!m_shootTable) {
        std::fputs("SequencerCustom::AddShoot() Table does not exist\n", stderr);
        return false;
    }
    Shoot::shootInfo entry = description;
    return m_shootTable->add(entry, false);
}

// Writes into the caller's description: the channel count is replaced, and a distance of zero or
// less becomes the probe's greatest focus distance.
void SequencerCustom::completeFocus(Focus::focusInfo& description) const
{
    description.numChannels = getChannelCount();
    if (description.focusDistance <= 0 && m_probe)
        description.focusDistance = m_probe->m_maxFocusDistance;
}

bool SequencerCustom::AddFocus(Focus::focusInfo& description, int curveDepth, bool useCurve, UCurve curve)
{
    completeFocus(description);
    if (!m_focusTable) {
        std::fputs("SequencerCustom::AddFocus() Table does not exist\n", stderr);
        return false;
    }
    if (!useCurve) {
        description.receptionFunction = nullptr;
        return m_focusTable->add(&description, ftNoFocus, -1);
    }
    // A curve whose three levels are all zero counts as not given and gets this default. The curve
    // is a copy, so the caller's own stays unchanged.
    if (curve.startLevel == 0 && curve.kneeLevel == 0 && curve.endLevel == 0)
        curve = UCurve(10, 50, 100, 50);
    auto function = std::make_unique<DynamicReceptionFunction>();
    function->CreateFromCurve(curve, 0, description.halfApt + 1, curveDepth / 100, 0);
    description.receptionFunction = function.get();
    // m_curves owns the function until the next BeginSequence. Moving the unique_ptr does not move
    // the function itself, so the pointer stored in the description stays valid.
    m_curves.push_back(std::move(function));
    return m_focusTable->add(&description, ftDynamic, -1);
}

bool SequencerCustom::AddTestFocus(Focus::focusInfo& description, int element)
{
    completeFocus(description);
    if (!m_focusTable) {
        std::fputs("SequencerCustom::AddFocus() Table does not exist\n", stderr);
        return false;
    }
    return m_focusTable->add(&description, ftMuxSelect, element);
}

bool SequencerCustom::AddCustomLine(int dataType, Focus::focusInfo& focus, const Shoot::shootInfo& shoot,
                                    customSequenceInfo info, customOutputInfo& output)
{
    // Evaluated before the line is added, so only the first line of a sequence can carry the
    // new-frame mark.
    const bool newFrame = m_list.empty() && m_newFrame;
    if (!m_probe) {
        std::fputs("No probe assigned\n", stderr);
        return false;
    }
    // A sequence that creates its entries refers to the n-th ones from its
    // n-th rayline.
    const int created = static_cast<int>(m_list.size());
    // An index of -1 asks for a new entry. With two lines in the list the new shoot is taken to be
    // entry 2, which holds as long as the table had exactly two entries before. info is a copy, so
    // the caller does not see the index chosen.
    if (info.shootIndex == -1) {
        if (!AddShoot(shoot)) {
            std::fputs("Could not create shoot entry\n", stderr);
            return false;
        }
        info.shootIndex = created;
    }
    if (info.focusIndex == -1) {
        if (!AddFocus(focus, info.focusCurveDepth, info.useDynamicCurve, info.dynamicCurve)) {
            std::fputs("Could not create focus entry\n", stderr);
            return false;
        }
        info.focusIndex = created;
    }
    return AddRayline(dataType, newFrame, info, output);
}

bool SequencerCustom::AddRayline(int dataType, bool newFrame, const customSequenceInfo& info,
                                 customOutputInfo& output)
{
    // The three indexes are checked before anything is changed, so a refused line leaves the list,
    // the frame size and the sequence time as they were.
    const int shoots = m_shootTable ? m_shootTable->getShootCount() : 0;
    if (info.shootIndex < 0 || info.shootIndex >= shoots) {
        std::fprintf(stderr, "No shoot available for the line (%d)\n", info.shootIndex);
        return false;
    }
    const int foci = m_focusTable ? m_focusTable->getFocusCount() : 0;
    if (info.focusIndex < 0 || info.focusIndex >= foci) {
        std::fprintf(stderr, "No focus available for the line (%d)\n", info.focusIndex);
        return false;
    }
    if (!m_gainTable || info.gainEntry < 0 || info.gainEntry >= m_gainTable->getNumCurves()) {
        std::fputs("Invalid TGC selection\n", stderr);
        return false;
    }
    const int velocity = info.soundVelocity;
    int duration = GetLineDuration(info.acquisitionDepth, velocity) + 250 + GetLineDuration(info.startDepth, velocity);
    // The request is in ns and the duration in ticks. If the depths need 4450 ticks, a request of
    // 100000 ns (4000 ticks) is reported and ignored, while 150000 ns gives 6000. A request below
    // 25 ns counts as none.
    const int requested = info.lineDuration / 25;
    if (requested != 0) {
        if (requested < duration)
            std::fprintf(stderr,
                         "Specified line duration is too short (%d ns), reverting to acquisition depth duration\n",
                         requested * 25);
        else
            duration = requested;
    }
    const int size = GetLineSize(dataType, info.acquisitionDepth, info.decimationShift, velocity);
    m_sequenceTime += duration;

    SeqRLPrms record;
    record.rxId = info.focusIndex;
    record.txId = info.shootIndex;
    // The masks are inverted: a bit set by the caller is clear in the record.
    record.channelMask[0] = ~static_cast<uint32_t>(info.channelMask0);
    record.channelMask[1] = ~static_cast<uint32_t>(info.channelMask1);
    record.lineDuration = duration;
    // As every other line kind: the line-to-line count is the duration and
    // the line its place in the sequence.
    record.countL2L = duration;
    record.iFocus = 0;
    record.iLine = static_cast<int>(m_list.size());
    record.tgcId = info.gainEntry;
    record.lineType = LineRF;
    record.tgcOffset = info.lateralGainOffset;
    record.dataSel = dataType;
    // GetLineSize returns bytes and the record holds four-byte words: 8008 bytes become 2002.
    record.samples = size / 4;
    record.rfMode = 1;
    record.hasHeader = newFrame ? 1 : 0;
    record.hdrId = 0;
    record.rfDecim = dataType == 0 ? info.decimationShift : 0;
    record.tag = 0;
    record.maxCounter = 16000;
    record.tbs = info.tempoBeforeShoot;
    // Converted from ns to ticks, less 88 and never below zero: 5000 ns gives 200 - 88 = 112, and
    // 2200 ns or less gives 0.
    record.tbdl = std::max(info.delayLineTempo / 25 - 88, 0);
    record.tbfsave = 0;
    record.tbsave = GetLineDuration(info.startDepth, velocity);
    record.tinhib = 120;
    record.sync = info.sync;
    record.repeatShoot = info.repeat;
    m_list.push_back(record);

    if (size != 0) {
        DirectTransfer(LineRF, size, newFrame, 0);
        m_frameSize += size;
    }
    // Reports the values really used, with the duration in ticks, which may differ from the one
    // requested.
    output.lineSize = size;
    output.lineDuration = duration;
    return true;
}

bool SequencerCustom::SetDelayReadBack(const char* path)
{
    // Closes an earlier file first, so a null path simply ends the read-back. Opening with "w+"
    // empties an existing file.
    CloseDelayReadBack();
    if (!path)
        return false;
    m_readBack = std::fopen(path, "w+");
    TimeDelays::setReadBackFile(m_readBack);
    return m_readBack != nullptr;
}

void SequencerCustom::CloseDelayReadBack()
{
    if (!m_readBack)
        return;
    // TimeDelays lets go of the file before it is closed, so it is not left holding a dead handle.
    // Without an open file the method does nothing and may be called repeatedly.
    TimeDelays::setReadBackFile(nullptr);
    std::fclose(m_readBack);
    m_readBack = nullptr;
}

// Returns the frame size in bytes, or -1 if there is nothing to load. A refusal comes before any
// table is built, so lines can still be added afterwards.
int SequencerCustom::EndSequence(int frames)
{
    const char* refusal = nullptr;
    if (m_list.empty())
        refusal = "SequencerCustom::EndSequence() No raylines added\n";
    else if (m_dataBlocks.empty())
        refusal = "SequencerCustom::EndSequence() No cineBlocks added\n";
    else if (m_frameSize == 0)
        refusal = "SequencerCustom::EndSequence() Frame size is null\n";
    if (refusal) {
        std::fputs(refusal, stderr);
        return -1;
    }
    finishRaylineTable(m_list);
    if (m_focusTable)
        m_focusTable->buildDataTableToLoad(1);
    SetupDatablock(frames);
    SetupCineBlocks();
    // Placed after finishRaylineTable and before Load, because it also sets a parameter on the
    // last rayline.
    if (m_probe && m_probe->hasMotor() && m_motorStatus != 0)
        loadMotorControlTable();
    Load(true);
    const double rate = m_sequenceTime > 0 ? 1e9 / (m_sequenceTime * 25.0) : 0.0;
    m_frameRate[0] = rate;
    m_lineRate = rate;
    CloseDelayReadBack();
    return m_frameSize;
}

void SequencerCustom::EnableDriver(bool enable)
{
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance())
        driver->setAcquisitionDisabled(!enable);
}

int SequencerCustom::GetLineDuration(int depth, int soundVelocity)
{
    const double sample = sysutil::GetSampleSize(kSamplingFrequency, soundVelocity);
    return sample > 0 ? static_cast<int>(depth / sample) : 0;
}

int SequencerCustom::GetLineSize(int dataType, int depth, int shift, int soundVelocity)
{
    // Rounded up to a multiple of four samples. For 4001 samples, types 0 and 3 give 4004 * 2 =
    // 8008 bytes, or 4004 with a shift of 1, and type 2 gives 4004 unshifted. Other types give 0,
    // so their lines take time but add nothing to the frame.
    const int samples = (GetLineDuration(depth, soundVelocity) + 3) / 4 * 4;
    switch (dataType) {
    case 0:
    case 3: return (samples * 2) >> shift;
    case 2: return samples >> shift;
    default: return 0;
    }
}

bool SequencerCustom::SetupDatablock(int frames)
{
    DataBlock* block = DataBlockByType(udtRF, 0);
    if (!block)
        return false;
    // The whole sequence is stored as one long line, so a frame is the sum of its raylines' sizes.
    block->SetupFrames().SetLines(1).SetLineSize(static_cast<uint32_t>(m_frameSize));
    block->SetActive(true);
    // A frame count below 1 means no limit from the caller.
    if (!SynchronizeBlocks(frames >= 1 ? frames : INT_MAX, 0))
        return false;
    const unsigned frameSize = block->GetFrameSize();
    // Counts only whole frames: a span of 1,000,000 bytes with frames of 8192 holds 122.
    m_frameCount = frameSize ? static_cast<int>((block->GetActualEnd() - block->GetBegin()) / frameSize) : 0;
    return true;
}

bool SequencerCustom::loadMotorControlTable()
{
    const int s = m_stepsPerFrame;
    const int frames = m_framesPerVolume;
    if (s == 0 || frames == 0 || m_list.empty())
        return false;
    const int lines = static_cast<int>(m_list.size());
    // Ticks per motor step, from the mean line duration: 1,000,000 ticks over 100 lines and 8
    // steps give 125000. From that p is 124000, unless the probe's minimum is higher, and q is
    // (488 - 73) / 2 = 207.
    const int t = (m_sequenceTime / lines) * lines / s;
    const int minimum = m_probe ? m_probe->m_motorMinTimeBetweenPulses : 0;
    const int p = std::min(std::max(t - 1000, minimum), 262140);
    const int q = ((t / 256) - 73) / 2;
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (driver)
        driver->setMotorParams(90, p, 0, q);
    // Set on the last rayline alone, so it applies once per pass through the sequence and not once
    // per line.
    if (m_raylineParams)
        m_raylineParams->setParameter(lines - 1, 0, rpPostInc3DAddr, 1);

    m_motorTable.clear();
    // Writes two runs of six-word rows whose first words differ only in bit 0x80: 8 steps give
    // 0xC8 and then 0x48. From two frames up, a run has one row per frame, with its own first and
    // last row, so 20 frames make 240 words.
    for (const int word : {s | 0xC0, s | 0x40}) {
        m_motorTable.insert(m_motorTable.end(), {word, 4, 0, 20, 0, 80});
        for (int f = 0; f < frames - 2; ++f)
            m_motorTable.insert(m_motorTable.end(), {word, 0, 0, 0, 0, 80});
        m_motorTable.insert(m_motorTable.end(), {word, 0, 4, 0, 8, 80});
    }
    if (m_motorTable.size() >= static_cast<size_t>(kMaxMotorWords))
        m_motorTable.resize(kMaxMotorWords);
    // The controller steps the probe by this table while the sequence runs:
    // built and kept here alone, the motor would never sweep.
    return !driver || driver->loadMotorTable(m_motorTable.data(), static_cast<int>(m_motorTable.size()));
}
